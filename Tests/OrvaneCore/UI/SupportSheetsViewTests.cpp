// The crash notice, the feedback sheet and the settings sheet on a real root store, drawn offscreen in light
// and dark: what each state shows, what each control sends, and screenshots to look at.

#include "Support/Eventually.hpp"
#include "Support/Offscreen.hpp"

#include "OrvaneCore/Clients/CrashReportUploader.hpp"
#include "OrvaneCore/Clients/FeedbackUploader.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"
#include "OrvaneCore/UI/CrashNotice/CrashNoticeView.hpp"
#include "OrvaneCore/UI/Feedback/FeedbackSheetView.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/SegmentedPicker.hpp"
#include "OrvaneCore/UI/Kit/Spinner.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/RootScopes.hpp"
#include "OrvaneCore/UI/RootSheets.hpp"
#include "OrvaneCore/UI/Settings/SettingsSheet.hpp"
#include "OrvaneCore/UI/SheetParts.hpp"
#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "Store/MainQueue.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>

namespace orvane::testing {
namespace {

using Send = SendState;

// Types text as keys, line breaks as Return.
void type(QWidget* widget, const QString& text)
{
    // Sends one key at a time, so the widget reports each character as an edit of its own. The
    // text a, line break, b becomes three presses: a, Return, b.
    for (const QChar c : text) {
        if (c == '\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::keyClicks(widget, QString(c));
    }
}

// Builds the same report on each call, so a test can compare against a fresh one instead of
// keeping its own. A larger frame count makes the report longer, for the case that has to show a
// tall notice.
CrashReportSummary report(int frames = 4)
{
    CrashReportSummary summary;
    summary.name = "Orvane-2026-12-15-101500.ips";
    summary.version = "1.4 (212)";
    summary.date = Date::fromUnixSeconds(1797330900); // 15 Dec 2026, 10:15 UTC
    summary.exception = "SIGSEGV (Segmentation fault) at 0x0000000000000010";
    // The frame number and the offset rise together: frame 0 ends in 40 and frame 3 in 43, so the
    // lines can be told apart in a screenshot.
    for (int i = 0; i < frames; ++i)
        summary.frames.push_back(std::to_string(i) + "  orvane-dazav  orvane::SmartCleanup::run(std::string const&) + " +
                                 std::to_string(40 + i));
    // Ends in the same file name as the summary's name. The test of the reveal button expects
    // exactly this path to reach its callback.
    summary.path = "/home/user/.local/state/Orvane/DiagnosticReports/Orvane-2026-12-15-101500.ips";
    return summary;
}

// Answers uploads when the test says so, so the sending state can be looked at.
struct HeldUploads {
    // The promises are declared before the futures because members are initialised in that order
    // and each future is taken from its promise. get_future may be called only once per promise,
    // so later users copy the shared future instead.
    std::promise<bool> crash;
    std::promise<bool> feedback;
    // Shared rather than plain, since the upload closure keeps a copy and may ask for the answer
    // more than once. A plain future cannot be copied and gives its value a single time.
    std::shared_future<bool> crashAnswer = crash.get_future().share();
    std::shared_future<bool> feedbackAnswer = feedback.get_future().share();
};

// Gives each test a root store whose uploads wait for the test, and the means to drive it. A test
// sets up a state, passes it to makeStore, puts views on the store, then alternates input with
// settle, which carries a change from the queue to the widgets. shoot does the same before it
// draws.
class SupportSheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { offscreenApp(); }
    void TearDown() override
    {
        // Let a held upload end before the store goes.
        try { uploads_.crash.set_value(false); } catch (...) {}
        // set_value throws once the test has given its own answer. The exception is dropped here
        // because the upload then has nothing left to wait for.
        try { uploads_.feedback.set_value(false); } catch (...) {}
        // Dropped only after both promises are answered, while the queue, which the fixture also
        // holds, is still there.
        store_.reset();
        Appearance::setOverride(std::nullopt);
    }

    // Replaces the store of an earlier call, so a reference from that call is dead afterwards. The
    // tests that loop keep host and sheets inside the loop body, which ends them before the next
    // store takes over.
    Store<AppFeature>& makeStore(AppFeature::State state)
    {
        store_ = withDependencies(
            [&](DependencyValues& d) {
                // The closure holds its own copy of the shared future. get blocks the thread that
                // calls it until the test answers, or until TearDown does, and meanwhile the
                // notice can be seen in its sending state.
                d.set<CrashReportUploader>({.send = [answer = uploads_.crashAnswer](const CrashReportSummary&,
                                                                                    const std::optional<std::string>&,
                                                                                    const std::optional<std::string>&) {
                    return answer.get();
                }});
                d.set<FeedbackUploader>(
                    {.send = [answer = uploads_.feedbackAnswer](const FeedbackSubmission&) { return answer.get(); },
                     .hasAddress = [] { return true; }});
                // What the settings sheet asks for when it opens: quiet, fixed answers.
                d.set<CaptureClient>(CaptureClient::inert());
                d.set<HotkeyClient>(HotkeyClient::inert());
                // "Not now" remembers the report it answered; in memory, never in the user's files.
                d.set<SettingsPersistence>(memoryStoreClient<SettingsPersistence>());
            },
            [&] { return std::make_unique<Store<AppFeature>>(std::move(state), queue_); });
        return *store_;
    }

    // Runs the store's queue and Qt's deferred refreshes until the condition holds.
    bool settle(const std::function<bool()>& done = [] { return true; })
    {
        // One pass runs the store's queue first and Qt's events second, because a state change on
        // the queue leads to refreshes in the views; the condition is judged after both. With the
        // default condition the first pass is enough, so that form does not wait for an upload
        // still under way. Where a test depends on an answer it passes a condition and asserts the
        // result, which is false if the condition does not hold within five seconds.
        return testing::eventually(
            [&] {
                queue_->runUntilIdle();
                QCoreApplication::processEvents();
                return done();
            },
            std::chrono::seconds(5), [&] { queue_->runFor(std::chrono::milliseconds(5)); });
    }

    // A window-sized host in the window's base colour, with the sheets over it.
    QImage shoot(QWidget& host, ColorScheme scheme, const QString& name)
    {
        // Set before settling, so the refreshes that follow the change of appearance are finished
        // when the picture is taken. The host is not resized here; each test chooses its window
        // size first.
        Appearance::setOverride(scheme);
        QPalette palette = host.palette();
        // The host stands in for the main window. Without this colour behind them, the veil checks
        // would have nothing known to compare with.
        palette.setColor(QPalette::Window, windowBase(scheme));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        settle();
        const QImage image = render(&host);
        saveArtefact(image, name + (scheme == ColorScheme::dark ? "-dark.png" : "-light.png"));
        return image;
    }

    static std::vector<std::string> titles(const std::vector<QAbstractButton*>& buttons)
    {
        // Puts wording, order and enabled state into one comparison: a Send button that cannot be
        // pressed becomes "Send (disabled)".
        std::vector<std::string> out;
        for (auto* button : buttons)
            out.push_back(button->text().toStdString() + (button->isEnabled() ? "" : " (disabled)"));
        return out;
    }

    static QAbstractButton* button(const std::vector<QAbstractButton*>& buttons, const QString& title)
    {
        // Matches the whole title, so asking for "Send" does not find "Send report".
        for (auto* b : buttons)
            if (b->text() == title)
                return b;
        ADD_FAILURE() << "no button " << title.toStdString();
        return nullptr;
    }

    // Declared ahead of the queue and the store. Members are destroyed in reverse, so the uploads
    // outlast both.
    HeldUploads uploads_;
    // One queue for every store of a test, which lets settle work on whichever store is current.
    std::shared_ptr<ManualMainQueue> queue_ = std::make_shared<ManualMainQueue>();
    std::unique_ptr<Store<AppFeature>> store_;
};

// One launch outcome with one send state. No stage means that no earlier crash is recorded, which
// is different from a crash without a report file.
struct NoticeForm {
    const char* name;
    std::optional<CrashSentinel::Stage> stage;
    bool withReport;
    Send send;
    std::vector<std::string> buttons;
};

TEST_F(SupportSheets, CrashNoticeShowsEachLaunchOutcomeAndSendState)
{
    // The lists show the rules: showing and sending need a report, so the case without one keeps
    // only "Not now". A failure puts "Email it" and "Try again" in place of "Send report". While
    // sending, "Not now" is gone and the send button is disabled.
    const std::vector<NoticeForm> forms{
        {"crash-notice-cleanup-report", CrashSentinel::Stage::cleanup, true, Send::idle, {"Show the file", "Not now", "Send report"}},
        {"crash-notice-report-only", std::nullopt, true, Send::idle, {"Show the file", "Not now", "Send report"}},
        {"crash-notice-recognition-only", CrashSentinel::Stage::recognition, false, Send::idle, {"Not now"}},
        {"crash-notice-failed", std::nullopt, true, Send::failed, {"Show the file", "Not now", "Email it", "Try again"}},
        {"crash-notice-sending", CrashSentinel::Stage::cleanup, true, Send::sending, {"Show the file", "Sending… (disabled)"}},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        auto state = AppFeature::initialState();
        if (form.stage)
            state.crashNotice.lastCrash = CrashSentinel{*form.stage, Date{}, "1.4"};
        // The failed case gets 30 frames and a note as well, which makes it the fullest of the
        // notices; the check that the card ends inside the host matters most there.
        if (form.withReport)
            state.crashNotice.report = report(form.send == Send::failed ? 30 : 4);
        // The state is set directly, so the sending case is drawn without any upload having
        // started.
        state.crashNotice.send = form.send;
        state.crashNotice.note = form.send == Send::failed ? "I had just stopped a long dictation into the terminal." : "";
        auto& store = makeStore(state);
        QWidget host;
        host.resize(860, 760);
        RootSheets sheets(store, &host, [](const std::string&) {});
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QImage image = shoot(host, scheme, form.name);
            // isVisibleTo asks whether the widget would be seen if the host were, so the answer
            // does not depend on the host being on screen.
            EXPECT_TRUE(sheets.crashBackdrop()->isVisibleTo(&host));
            EXPECT_FALSE(sheets.feedbackBackdrop()->isVisibleTo(&host));
            auto& notice = sheets.crashNotice();
            EXPECT_EQ(titles(notice.buttons()), form.buttons);
            EXPECT_EQ(notice.reportGroups()->isVisibleTo(&notice), form.withReport);
            EXPECT_EQ(notice.failureLine()->isVisibleTo(&notice), form.send == Send::failed);
            EXPECT_EQ(notice.spinner()->isVisibleTo(&notice), form.send == Send::sending);
            // The card is centred, 520 wide, on its own fill over the dimmed window.
            const QRect card = notice.geometry();
            EXPECT_EQ(card.width(), 520);
            // The tolerance covers whole-pixel rounding: a 520 wide card in 860 runs from 170 to
            // 689, whose centre comes out as 429, while half the width is 430.
            EXPECT_NEAR(card.center().x(), host.width() / 2, 1);
            // Taken 8 pixels inside the left edge at mid height, in the card's padding, where no
            // text or button should be.
            EXPECT_TRUE(near(image.pixelColor(card.left() + 8, card.center().y()), kit::color(OrvaneTheme::cardFill(scheme)), 4))
                << describe(image.pixelColor(card.left() + 8, card.center().y()));
            // The corner of the host lies outside the card, so this is the window colour seen
            // through the veil and must come out darker than the bare colour.
            const QColor veil = image.pixelColor(4, 4);
            EXPECT_LT(veil.lightness(), windowBase(scheme).lightness()) << describe(veil);
            EXPECT_LE(card.bottom(), host.height());
        }
    }
}

TEST_F(SupportSheets, CrashNoteSendsEveryEditAndGrowsFromTwoToFourLines)
{
    auto state = AppFeature::initialState();
    state.crashNotice.report = report();
    auto& store = makeStore(state);
    // Built straight on its part of the root store, without the sheets around it, so the note's
    // height is not limited by a host window.
    CrashNoticeView notice(crashNoticeStore(store), [](const std::string&) {});
    notice.show();
    auto* note = notice.noteField();
    // Measured while the note is empty, so this is the smallest height. One typed letter must
    // leave it unchanged.
    const int twoLines = note->height();
    QTest::keyClicks(note, "a");
    settle();
    EXPECT_EQ(store.state().crashNotice.note, "a");
    EXPECT_EQ(note->height(), twoLines);
    // Brings the text to six lines, already past the limit, so the height read next is the largest
    // one. Two more lines must not change it.
    type(note, "\nb\nc\nd\ne\nf");
    settle();
    EXPECT_EQ(store.state().crashNotice.note, "a\nb\nc\nd\ne\nf");
    const int fourLines = note->height();
    EXPECT_GT(fourLines, twoLines);
    type(note, "\ng\nh");
    settle();
    EXPECT_EQ(note->height(), fourLines);
    // The field shows the root's note, not a text of its own.
    store.send(AppFeature::CrashNotice{CrashNoticeFeature::NoteChanged{"from the root"}});
    settle();
    EXPECT_EQ(note->toPlainText(), "from the root");
}

TEST_F(SupportSheets, SendingShowsTheSpinnerUntilTheAnswerAndAFailureOffersMail)
{
    auto state = AppFeature::initialState();
    state.crashNotice.report = report();
    state.crashNotice.lastCrash = CrashSentinel{CrashSentinel::Stage::cleanup, Date{}, "1.4"};
    auto& store = makeStore(state);
    std::vector<std::string> revealed;
    CrashNoticeView notice(crashNoticeStore(store), [&](const std::string& path) { revealed.push_back(path); });
    notice.show();

    // click runs its handlers before it returns, and revealing goes to the callback rather than
    // through the store, so no settle is needed before the check.
    button(notice.buttons(), "Show the file")->click();
    EXPECT_EQ(revealed, std::vector<std::string>{report().path.string()});
    EXPECT_EQ(store.state().crashNotice.send, Send::idle);

    button(notice.buttons(), "Send report")->click();
    // Three buttons while idle and two while sending, so the count tells when the view has caught
    // up with the state.
    ASSERT_TRUE(settle([&] { return titles(notice.buttons()).size() == 2; }));
    EXPECT_EQ(store.state().crashNotice.send, Send::sending);
    EXPECT_EQ(titles(notice.buttons()), (std::vector<std::string>{"Show the file", "Sending… (disabled)"}));
    EXPECT_TRUE(notice.spinner()->isVisibleTo(&notice));

    // Up to here the upload was waiting on this promise, which kept the sending state still for
    // the checks above. False stands for an upload that did not succeed.
    uploads_.crash.set_value(false);
    // Waits for the state and for the view, because the view is refreshed after the state has
    // changed; waiting for the state alone could check the old buttons.
    ASSERT_TRUE(settle([&] { return store.state().crashNotice.send == Send::failed && notice.failureLine()->isVisibleTo(&notice); }));
    EXPECT_EQ(titles(notice.buttons()), (std::vector<std::string>{"Show the file", "Not now", "Email it", "Try again"}));
    EXPECT_FALSE(notice.spinner()->isVisibleTo(&notice));
}

TEST_F(SupportSheets, FeedbackSheetShowsFormFailureAndThanks)
{
    struct Form {
        const char* name;
        FeedbackSubmission feedback;
        Send send;
        std::vector<std::string> buttons;
        // Whether the hint is shown in the message field; true only for the empty draft.
        bool placeholder;
    };
    // After a failure the button still reads "Send", unlike the crash notice with its "Try again".
    // Once sent there is nothing left to cancel, so only "Close" remains. An empty message
    // disables sending.
    const std::vector<Form> forms{
        {"feedback-empty", {}, Send::idle, {"Cancel", "Send (disabled)"}, true},
        {"feedback-written", {FeedbackSubmission::Kind::problem, "The key stops working after the laptop wakes up.", "me@example.com"},
         Send::idle, {"Cancel", "Send"}, false},
        {"feedback-sending", {FeedbackSubmission::Kind::praise, "Love it.", ""}, Send::sending, {"Cancel", "Sending… (disabled)"}, false},
        {"feedback-failed", {FeedbackSubmission::Kind::problem, "It stops.", ""}, Send::failed, {"Cancel", "Send"}, false},
        {"feedback-sent", {FeedbackSubmission::Kind::problem, "It stops.", "me@example.com"}, Send::sent, {"Close"}, false},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        auto state = AppFeature::initialState();
        state.feedback.showing = true;
        state.feedback.form = form.feedback;
        state.feedback.send = form.send;
        auto& store = makeStore(state);
        QWidget host;
        host.resize(860, 640);
        RootSheets sheets(store, &host);
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QImage image = shoot(host, scheme, form.name);
            auto& sheet = sheets.feedbackSheet();
            EXPECT_TRUE(sheets.feedbackBackdrop()->isVisibleTo(&host));
            EXPECT_FALSE(sheets.crashBackdrop()->isVisibleTo(&host));
            EXPECT_EQ(titles(sheet.buttons()), form.buttons);
            // The form and the thanks replace each other, while the failure line appears together
            // with the form, so the user can send the same draft again.
            EXPECT_EQ(sheet.form()->isVisibleTo(&sheet), form.send != Send::sent);
            EXPECT_EQ(sheet.thankYou()->isVisibleTo(&sheet), form.send == Send::sent);
            EXPECT_EQ(sheet.failureLine()->isVisibleTo(&sheet), form.send == Send::failed);
            if (form.send != Send::sent) {
                EXPECT_EQ(sheet.placeholder()->isVisibleTo(&sheet), form.placeholder);
                EXPECT_EQ(sheet.messageEditor()->toPlainText().toStdString(), form.feedback.message);
                // The picker's index is the numeric value of the kind. Reordering the kinds
                // without the segments, or the other way round, breaks this.
                EXPECT_EQ(sheet.kindPicker()->selected(), static_cast<int>(form.feedback.kind));
            } else {
                // The reply line repeats the address from the draft, so the draft has to survive
                // until the sheet is closed.
                EXPECT_EQ(sheet.replyLine()->text(), "We'll reply to me@example.com if there's something to say.");
            }
            const QRect card = sheet.geometry();
            EXPECT_EQ(card.width(), 520);
            const QColor fill = image.pixelColor(card.left() + 10, card.top() + 30);
            // The dark colour is written out, about 20, 24, 38 in 8-bit channels, rather than read
            // from the theme, so a change to the theme's card colour shows up here.
            EXPECT_TRUE(near(fill, scheme == ColorScheme::dark ? QColor::fromRgbF(0.078f, 0.094f, 0.149f) : QColor(Qt::white), 4))
                << describe(fill);
        }
    }
}

TEST_F(SupportSheets, FeedbackWithoutAnAddressSaysWhereToWriteInsteadOfAForm)
{
    auto state = AppFeature::initialState();
    state.feedback.showing = true;
    // Set in the state although the client above answers that there is an address, so this checks
    // how the sheet reads its state, not the client.
    state.feedback.hasAddress = false;
    auto& store = makeStore(state);
    QWidget host;
    host.resize(860, 640);
    RootSheets sheets(store, &host);
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The picture is not examined here, but the call is still needed: its settle brings the
        // sheet up to date for the checks below.
        shoot(host, scheme, "feedback-no-address");
        auto& sheet = sheets.feedbackSheet();
        EXPECT_TRUE(sheet.noAddress()->isVisibleTo(&sheet));
        EXPECT_FALSE(sheet.form()->isVisibleTo(&sheet));
        EXPECT_FALSE(sheet.thankYou()->isVisibleTo(&sheet));
        EXPECT_EQ(titles(sheet.buttons()), (std::vector<std::string>{"Close", "Write an email"}));
    }
    button(sheets.feedbackSheet().buttons(), "Close")->click();
    settle();
    EXPECT_FALSE(store.state().feedback.showing);
}

TEST_F(SupportSheets, FeedbackEditsCarryTheWholeDraftAndClosingDiscardsIt)
{
    auto state = AppFeature::initialState();
    state.feedback.showing = true;
    auto& store = makeStore(state);
    QWidget host;
    host.resize(860, 640);
    RootSheets sheets(store, &host);
    // Shown for real, since focus and key presses are part of this test.
    host.show();
    settle();
    auto& sheet = sheets.feedbackSheet();
    // Nothing has been clicked yet, so the message field can only have the focus because the sheet
    // opened.
    EXPECT_TRUE(sheet.messageEditor()->hasFocus() || QApplication::focusWidget() == sheet.messageEditor());

    // A lone space is the edge case: it is kept in the draft and hides the hint, yet it does not
    // count as a message, so Send stays disabled.
    QTest::keyClicks(sheet.messageEditor(), " ");
    settle();
    EXPECT_EQ(store.state().feedback.form.message, " ");
    EXPECT_FALSE(sheet.placeholder()->isVisibleTo(&sheet));
    EXPECT_EQ(titles(sheet.buttons()), (std::vector<std::string>{"Cancel", "Send (disabled)"}));

    // The three edits follow each other without a settle. Each one sends a whole draft, so a field
    // that built its draft from an outdated copy would undo the edit before it, and the comparison
    // below would fail.
    QTest::keyClicks(sheet.messageEditor(), "More languages");
    QTest::keyClicks(sheet.replyToField(), " me@example.com");
    // Clicks the centre of the third segment as the picker itself reports it, so the test does not
    // depend on the widths of the labels.
    QTest::mouseClick(sheet.kindPicker(), Qt::LeftButton, {}, sheet.kindPicker()->segmentRect(2).center().toPoint());
    settle();
    // The leading spaces are still there: the draft keeps the text as typed.
    EXPECT_EQ(store.state().feedback.form,
              (FeedbackSubmission{FeedbackSubmission::Kind::praise, " More languages", " me@example.com"}));
    EXPECT_EQ(sheet.kindPicker()->selected(), 2);

    // A click on the veil closes the sheet and the next opening is empty.
    QTest::mouseClick(sheets.feedbackBackdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    // Waits for the backdrop to hide and not just for the state, so that the next opening starts
    // from a sheet that has really closed.
    settle([&] { return !sheets.feedbackBackdrop()->isVisibleTo(&host); });
    EXPECT_FALSE(store.state().feedback.showing);
    EXPECT_EQ(store.state().feedback.form, FeedbackSubmission{});
    store.send(AppFeature::Feedback{FeedbackFeature::SetShowing{true}});
    settle([&] { return sheets.feedbackBackdrop()->isVisibleTo(&host); });
    // The same sheet object is used again, so its editor, hint and picker must all be put back
    // from the emptied draft.
    EXPECT_TRUE(sheet.messageEditor()->toPlainText().isEmpty());
    EXPECT_TRUE(sheet.placeholder()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.kindPicker()->selected(), 0);

    sheet.closeSymbol()->click();
    settle();
    EXPECT_FALSE(store.state().feedback.showing);
}

TEST_F(SupportSheets, FeedbackFailureClearsOnTheNextEdit)
{
    auto state = AppFeature::initialState();
    state.feedback.showing = true;
    // With a message already in the draft the Send button starts out enabled, so the click below
    // really sends.
    state.feedback.form.message = "It stops.";
    auto& store = makeStore(state);
    FeedbackSheetView sheet(feedbackStore(store));
    sheet.show();
    button(sheet.buttons(), "Send")->click();
    // Answering only after the sending state has been seen makes sure that the failure comes from
    // this upload.
    ASSERT_TRUE(settle([&] { return titles(sheet.buttons()) == std::vector<std::string>{"Cancel", "Sending… (disabled)"}; }));
    uploads_.feedback.set_value(false);
    ASSERT_TRUE(settle([&] { return sheet.failureLine()->isVisibleTo(&sheet); }));
    EXPECT_EQ(store.state().feedback.send, Send::failed);
    // Any edit clears the failure; a single character is enough. The draft stays, so Send is
    // enabled again at once.
    QTest::keyClicks(sheet.messageEditor(), "!");
    ASSERT_TRUE(settle([&] { return !sheet.failureLine()->isVisibleTo(&sheet); }));
    EXPECT_EQ(store.state().feedback.send, Send::idle);
    EXPECT_EQ(titles(sheet.buttons()), (std::vector<std::string>{"Cancel", "Send"}));
}

// Each veil is black at its own fixed strength in both appearances: the crash notice's a little
// deeper than the sheets the user opened.
TEST_F(SupportSheets, EachVeilDimsTheWindowByItsOwnAmountInLightAndDark)
{
    // Picks which one sheet a case opens. Two veils over each other would multiply: 0.72 times
    // 0.72 leaves about 0.52 of the window colour and fits neither expected strength.
    enum class Sheet { feedback, settings, crash };
    struct Case {
        const char* name;
        Sheet sheet;
        double opacity;
    };
    for (const Case c : {Case{"feedback-veil", Sheet::feedback, 0.28}, Case{"settings-veil", Sheet::settings, 0.28},
                         Case{"crash-veil", Sheet::crash, 0.32}}) {
        SCOPED_TRACE(c.name);
        auto state = AppFeature::initialState();
        state.feedback.showing = c.sheet == Sheet::feedback;
        state.showingSettings = c.sheet == Sheet::settings;
        // The crash notice has no flag of its own to set here; the presence of a report is what
        // makes it appear.
        if (c.sheet == Sheet::crash)
            state.crashNotice.report = report();
        auto& store = makeStore(state);
        QWidget host;
        host.resize(860, 760);
        RootSheets sheets(store, &host, [](const std::string&) {});
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QColor base = windowBase(scheme);
            const QColor veil = shoot(host, scheme, c.name).pixelColor(4, 4);
            // Black laid over a colour at strength a leaves the share 1 - a of each channel. A
            // channel of 250 becomes 180 under 0.28 and 170 under 0.32, far enough apart for the
            // tolerance of 2 to tell the strengths from each other.
            const auto dimmed = [&](int channel) { return static_cast<int>(std::lround(channel * (1 - c.opacity))); };
            EXPECT_TRUE(near(veil, QColor(dimmed(base.red()), dimmed(base.green()), dimmed(base.blue())), 2))
                << describe(veil) << " over " << describe(base);
        }
    }
}

// The crash notice and the feedback sheet open when the appearance changes: each card, and the words on it,
// take the new scheme at once, in both directions.
TEST_F(SupportSheets, TheCrashNoticeAndTheFeedbackSheetFollowALiveSwitchBothWays)
{
    // Four rounds: each of the two cards, once from dark to light and once from light to dark. The
    // directions are separate because a widget that keeps a colour from its first scheme can look
    // right in one and wrong in the other.
    for (const bool crash : {true, false}) {
        for (const ColorScheme first : {ColorScheme::dark, ColorScheme::light}) {
            const ColorScheme second = first == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
            const QString name = QString("%1-%2").arg(crash ? "crash-notice" : "feedback",
                                                      first == ColorScheme::dark ? "dark-to-light" : "light-to-dark");
            SCOPED_TRACE(name.toStdString());
            auto state = AppFeature::initialState();
            // Exactly one of the two is open per round, since the notice would lie over the
            // feedback sheet and hide the pixels to be checked.
            state.feedback.showing = !crash;
            state.feedback.form = {FeedbackSubmission::Kind::problem, "The key stops working after the laptop wakes up.", ""};
            if (crash)
                state.crashNotice.report = report();
            auto& store = makeStore(state);
            QWidget host;
            host.resize(860, 760);
            RootSheets sheets(store, &host, [](const std::string&) {});
            host.show();
            // Draws everything once in the first scheme. Without this pass the widgets might meet
            // the second scheme as their first, and nothing would have been switched.
            shoot(host, first, name + "-before");
            const QImage image = shoot(host, second, name);
            // Read after the second picture, so the rectangle belongs to the layout that the
            // picture shows.
            const QRect card = crash ? sheets.crashNotice().geometry() : sheets.feedbackSheet().geometry();
            const QColor fill = kit::color(OrvaneTheme::cardFill(second));
            EXPECT_TRUE(near(image.pixelColor(card.left() + 8, card.center().y()), fill, 4))
                << describe(image.pixelColor(card.left() + 8, card.center().y()));
            // Looks at the upper half of the card, 16 pixels in from its sides and top: in a card
            // 520 by 400 that is an area 488 wide and 184 high. Text still in the old scheme's
            // colour would hardly stand out from the new fill and would miss the ratio.
            EXPECT_GE(strongestContrast(image, card.adjusted(16, 16, -16, -card.height() / 2), fill), 4.5);
            EXPECT_LT(image.pixelColor(4, 4).lightness(), windowBase(second).lightness());
        }
    }
}

TEST_F(SupportSheets, CrashNoticeLiesAboveTheFeedbackSheet)
{
    auto state = AppFeature::initialState();
    state.feedback.showing = true;
    state.crashNotice.report = report();
    auto& store = makeStore(state);
    QWidget host;
    host.resize(860, 760);
    RootSheets sheets(store, &host, [](const std::string&) {});
    // A page the window puts in later stays beneath both.
    auto* page = new QWidget(&host);
    page->setGeometry(host.rect());
    page->show();
    shoot(host, ColorScheme::light, "crash-notice-over-feedback");
    // Among child widgets the list runs from the bottom of the stack to the top, and raising a
    // widget moves it to the end, so a higher index means nearer to the user. The list is a copy
    // and must be taken after the settling.
    const auto children = host.children();
    EXPECT_GT(children.indexOf(sheets.crashBackdrop()), children.indexOf(sheets.feedbackBackdrop()));
    EXPECT_GT(children.indexOf(sheets.feedbackBackdrop()), children.indexOf(page));
    // The notice's veil takes a click without closing anything.
    QTest::mouseClick(sheets.crashBackdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // Unlike the other two veils this one leaves its sheet open, and the click must not fall
    // through to the feedback veil beneath it, which would close that sheet.
    EXPECT_TRUE(store.state().crashNotice.report);
    EXPECT_TRUE(store.state().feedback.showing);
}

TEST_F(SupportSheets, SettingsSheetLiesOverTheWindowOnItsVeilAndClosesFromIt)
{
    auto state = AppFeature::initialState();
    state.showingSettings = true;
    auto& store = makeStore(state);
    QWidget host;
    host.resize(1100, 760);
    RootSheets sheets(store, &host);
    host.show();
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = shoot(host, scheme, "settings-sheet-over-window");
        // The settings sheet exists only while it is shown, and the pointer is null otherwise, so
        // it is checked before use.
        ASSERT_NE(sheets.settingsSheet(), nullptr);
        // No window of its own: the sheet is a card in the middle of the window, on the dimmed veil.
        SettingsSheet* sheet = sheets.settingsSheet();
        EXPECT_FALSE(sheet->isWindow());
        // In the host's coordinates, which are also those of the picture, so points taken from it
        // can be used to read pixels.
        const QRect card = areaIn(sheet, &host);
        EXPECT_EQ(card.size(), QSize(SettingsSheet::width, SettingsSheet::height));
        EXPECT_NEAR(card.center().x(), host.width() / 2, 1);
        EXPECT_NEAR(card.center().y(), host.height() / 2, 1);
        EXPECT_LT(image.pixelColor(4, 4).lightness(), windowBase(scheme).lightness()) << describe(image.pixelColor(4, 4));
        // Near the bottom left lies the sidebar in the inset colour; the next check reads the top
        // right, where the content has the card's own fill.
        EXPECT_TRUE(near(image.pixelColor(card.left() + 20, card.bottom() - 60), kit::color(OrvaneTheme::insetFill(scheme)), 4));
        EXPECT_TRUE(near(image.pixelColor(card.right() - 30, card.top() + 14), kit::color(OrvaneTheme::cardFill(scheme)), 4));
        // Its corners are rounded: the very corner is veil, not sheet.
        EXPECT_FALSE(near(image.pixelColor(card.left() + 1, card.top() + 1), kit::color(OrvaneTheme::insetFill(scheme)), 10));
    }

    // Escape closes it, and it opens again on General wherever it was left.
    sheets.settingsSheet()->select(SettingsSheetPane::Pane::history);
    // Left on history on purpose, so that finding General after the reopening means something.
    QTest::keyClick(sheets.settingsSheet(), Qt::Key_Escape);
    // Closing removes the sheet itself, so pointers taken in the loop above are no longer good;
    // from here on the sheet is asked for anew each time.
    ASSERT_TRUE(settle([&] { return sheets.settingsSheet() == nullptr; }));
    EXPECT_FALSE(store.state().showingSettings);
    store.send(AppFeature::SetShowingSettings{true});
    ASSERT_TRUE(settle([&] { return sheets.settingsSheet() != nullptr; }));
    EXPECT_EQ(sheets.settingsSheet()->pane(), SettingsSheetPane::Pane::general);
    // A click on the veil closes it too.
    QTest::mouseClick(sheets.settingsBackdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(settle([&] { return sheets.settingsSheet() == nullptr; }));
    EXPECT_FALSE(store.state().showingSettings);
}

TEST_F(SupportSheets, SettingsSheetLiesBetweenTheFeedbackSheetAndTheCrashNotice)
{
    auto state = AppFeature::initialState();
    // All three are open at once, the only way to compare their places. From the bottom up the
    // order must be page, feedback, settings, crash notice.
    state.feedback.showing = true;
    state.showingSettings = true;
    state.crashNotice.report = report();
    auto& store = makeStore(state);
    QWidget host;
    host.resize(1100, 760);
    RootSheets sheets(store, &host, [](const std::string&) {});
    auto* page = new QWidget(&host);
    page->setGeometry(host.rect());
    page->show();
    // The page was added last and so starts on top; this gives the sheets the chance to move back
    // above it before the list of children is copied.
    settle();
    const auto children = host.children();
    ASSERT_NE(sheets.settingsBackdrop(), nullptr);
    EXPECT_GT(children.indexOf(sheets.settingsBackdrop()), children.indexOf(sheets.feedbackBackdrop()));
    EXPECT_GT(children.indexOf(sheets.crashBackdrop()), children.indexOf(sheets.settingsBackdrop()));
    EXPECT_GT(children.indexOf(sheets.feedbackBackdrop()), children.indexOf(page));
}

// Switching the appearance while the sheet is open redraws all of it at once: surface, sidebar, headings and
// the labels of its switches, in both directions.
TEST_F(SupportSheets, AnOpenSettingsSheetFollowsALiveSwitchBothWays)
{
    auto state = AppFeature::initialState();
    state.showingSettings = true;
    // One store serves both rounds. Only the host and its sheets are made anew, so each round
    // starts with a sheet that has never seen the other scheme.
    auto& store = makeStore(state);
    for (const ColorScheme first : {ColorScheme::dark, ColorScheme::light}) {
        const ColorScheme second = first == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        // Set before the sheets are built, so that they take their first colours from this scheme.
        Appearance::setOverride(first);
        QWidget host;
        host.resize(1100, 760);
        RootSheets sheets(store, &host);
        host.show();
        settle();
        ASSERT_NE(sheets.settingsSheet(), nullptr);
        // Kept across the change of appearance, so the sheet must restyle itself in place; a sheet
        // replaced by a new one would leave this pointer stale.
        SettingsSheet* sheet = sheets.settingsSheet();
        for (const ColorScheme scheme : {first, second}) {
            const QString name = QString("settings-sheet-%1-to-%2")
                                     .arg(first == ColorScheme::dark ? "dark" : "light", second == ColorScheme::dark ? "dark" : "light");
            const QImage image = shoot(host, scheme, scheme == first ? name + "-before" : name);
            const QRect card = areaIn(sheet, &host);
            const QColor surface = kit::color(OrvaneTheme::cardFill(scheme));
            EXPECT_TRUE(near(image.pixelColor(card.right() - 30, card.top() + 14), surface, 4));
            EXPECT_TRUE(near(image.pixelColor(card.left() + 20, card.bottom() - 60), kit::color(OrvaneTheme::insetFill(scheme)), 4));
            const auto boxes = sheet->findChildren<QCheckBox*>();
            // Guards the loop below, which would pass without checking anything if the pane had no
            // switches.
            ASSERT_FALSE(boxes.empty());
            for (QCheckBox* box : boxes) {
                // Leaves out switches that are not on show, those without words, and those that
                // end below the card: the pane scrolls, and the picture holds something else at
                // that place.
                if (!box->isVisibleTo(sheet) || box->text().isEmpty() || areaIn(box, &host).bottom() > card.bottom())
                    continue;
                // Cuts 24 pixels from the left, where the box itself is drawn, so that its strong
                // colours cannot stand in for a label that has become unreadable.
                const QRect label = areaIn(box, &host).adjusted(24, 0, 0, 0);
                // The colour behind the words is read from the top right corner of the label,
                // beyond the end of the text, so it is the real background in the picture and not
                // the one expected from the theme.
                const QColor behind = image.pixelColor(label.right() - 1, label.top() + 1);
                EXPECT_GE(strongestContrast(image, label, behind), 4.5) << box->text().toStdString();
            }
            for (KitText* heading : widgetsOf<KitText>(sheet))
                if (heading->text() == "Sound") {
                    const QRect area = areaIn(heading, &host);
                    // The heading gets a lower bar than the switch labels. The two ratios, 3 and
                    // 4.5, equal the WCAG AA minimums for large and for normal text.
                    EXPECT_GE(strongestContrast(image, area, image.pixelColor(area.right(), area.top())), 3);
                }
        }
    }
}

// The smallest main window holds every sheet whole: the settings sheet shrinks to it (its pane scrolls) and
// its close button stays on the window.
TEST_F(SupportSheets, TheSettingsSheetFitsTheSmallestWindow)
{
    auto state = AppFeature::initialState();
    state.showingSettings = true;
    auto& store = makeStore(state);
    QWidget host;
    // Smaller than the window of the other settings tests in both directions, 760 by 555 against
    // 1100 by 760, so the sheet cannot keep its margins and full size.
    host.resize(760, 555);
    RootSheets sheets(store, &host);
    host.show();
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        shoot(host, scheme, "settings-sheet-small-window");
        SettingsSheet* sheet = sheets.settingsSheet();
        ASSERT_NE(sheet, nullptr);
        const QRect card = areaIn(sheet, &host);
        // The whole card must lie inside, not just overlap: a sheet that kept its full size would
        // run over an edge and lose its close button or its lower rows.
        EXPECT_TRUE(host.rect().contains(card)) << card.x() << "," << card.y() << " " << card.width() << "x"
                                                << card.height();
        EXPECT_TRUE(card.contains(areaIn(sheet->closeButton(), &host)));
        for (auto pane : SettingsSheetPane::all())
            EXPECT_TRUE(card.contains(areaIn(sheet->sidebarRow(pane), &host)));
    }
    // Where there is room it keeps its full size.
    host.resize(1100, 760);
    // The same sheet is measured again after the window has grown, so shrinking must not leave a
    // lasting limit on its size.
    settle();
    EXPECT_EQ(areaIn(sheets.settingsSheet(), &host).size(), QSize(SettingsSheet::width, SettingsSheet::height));
}

// Each sheet holds the keyboard as a modal window would: the focus goes into it when it opens even from a
// field of the page behind, Tab walks its own controls only (the settings panes and the close button among
// them), and Escape closes it.
TEST_F(SupportSheets, EverySheetHoldsTheKeyboardAndEscapeClosesIt)
{
    auto state = AppFeature::initialState();
    auto& store = makeStore(state);
    QWidget host;
    host.resize(1100, 760);
    // Stands for a control of the page behind. It takes the focus before any sheet opens and is
    // the place to which a leaking Tab would lead.
    auto* behind = new QLineEdit(&host);
    behind->setGeometry(10, 10, 120, 24);
    RootSheets sheets(store, &host, [](const std::string&) {});
    host.show();
    // Qt gives the keyboard focus only inside the active window, and offscreen no window manager
    // makes one active, so it is done by hand.
    QApplication::setActiveWindow(&host);
    behind->setFocus();
    settle();
    // Stops here if the field does not have the focus, since the checks that a sheet takes it away
    // would then prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), behind);

    // Presses Tab the given number of times and returns the widgets that had the focus, in order.
    // The position is checked before each press, so the first entry is where the sheet put the
    // focus on opening. The card itself counts as inside.
    const auto walk = [&](QWidget* card, int presses) {
        std::vector<QWidget*> visited;
        for (int i = 0; i < presses; ++i) {
            QWidget* focused = QApplication::focusWidget();
            // A soft check, because GoogleTest's fatal ones work only in functions that return
            // nothing, and this lambda returns the list.
            EXPECT_TRUE(focused && (focused == card || card->isAncestorOf(focused)))
                << "Tab " << i << " left the sheet for " << (focused ? focused->metaObject()->className() : "nothing");
            if (!focused)
                break;
            visited.push_back(focused);
            // Sent to the focused widget, as the window system would do, so a control that keeps
            // Tab for itself would show up as a walk that stands still.
            QTest::keyClick(focused, Qt::Key_Tab);
            settle();
        }
        return visited;
    };
    const auto has = [](const std::vector<QWidget*>& visited, const QWidget* widget) {
        return std::ranges::find(visited, widget) != visited.end();
    };

    // Settings.
    store.send(AppFeature::SetShowingSettings{true});
    ASSERT_TRUE(settle([&] { return sheets.settingsSheet() != nullptr; }));
    SettingsSheet* sheet = sheets.settingsSheet();
    // Forty presses have to be enough to reach every sidebar row and the close button. If the
    // General pane gains many controls, this number may have to grow with it.
    const auto visited = walk(sheet, 40);
    for (auto pane : SettingsSheetPane::all())
        EXPECT_TRUE(has(visited, sheet->sidebarRow(pane))) << SettingsSheetPane::title(pane);
    EXPECT_TRUE(has(visited, sheet->closeButton()));
    // A pane row chosen from the keyboard.
    sheet->sidebarRow(SettingsSheetPane::Pane::about)->setFocus();
    // Space presses the focused row just as a click would, so the panes can be reached without a
    // mouse.
    QTest::keyClick(sheet->sidebarRow(SettingsSheetPane::Pane::about), Qt::Key_Space);
    EXPECT_EQ(sheet->pane(), SettingsSheetPane::Pane::about);
    // Goes to whichever control has the focus and not to the sheet, so Escape has to find its way
    // up from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return !store.state().showingSettings; }));

    // Feedback, opened while the field behind has the focus.
    behind->setFocus();
    store.send(AppFeature::Feedback{FeedbackFeature::SetShowing{true}});
    // The feedback backdrop can be asked at any time, whereas the settings sheet had to be waited
    // for as a pointer.
    ASSERT_TRUE(settle([&] { return sheets.feedbackBackdrop()->isVisible(); }));
    // One more round after the backdrop shows, so that the focus has moved into the sheet before
    // the walk begins.
    settle();
    QWidget* feedback = &sheets.feedbackSheet();
    const auto feedbackVisited = walk(feedback, 12);
    EXPECT_TRUE(has(feedbackVisited, sheets.feedbackSheet().messageEditor()));
    // The walk ends early if nothing has the focus, so a full count of 12 means that it was never
    // lost on the way.
    EXPECT_GE(feedbackVisited.size(), 12u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return !store.state().feedback.showing; }));

}

TEST_F(SupportSheets, EscapeAnswersTheCrashNoticeAsNotNow)
{
    auto state = AppFeature::initialState();
    state.crashNotice.report = report();
    auto& store = makeStore(state);
    QWidget host;
    host.resize(1100, 760);
    RootSheets sheets(store, &host, [](const std::string&) {});
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(settle([&] { return sheets.crashBackdrop()->isVisible(); }));
    // Being visible comes first and the focus may follow in a later event, hence the second pass
    // before the focus is read.
    settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The test gives no widget the focus itself, so the notice must have taken it when it
    // appeared.
    EXPECT_TRUE(sheets.crashNotice().isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Escape);
    // Asks the presentation's own rule whether the notice is still shown, and so does not depend
    // on which field of the state records the answer.
    EXPECT_TRUE(settle([&] { return !CrashNoticeContent::isShown(store.state().crashNotice); }));
}

} // namespace
} // namespace orvane::testing
