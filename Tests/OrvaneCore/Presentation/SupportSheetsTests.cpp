/*
 * Checks what the crash notice and the feedback sheet show for a given app state, and which
 * actions their buttons send. Each test starts from the app's initial state, sets the crash or
 * feedback part of it and asks for the content, a plain value with texts, flags and an ordered
 * list of buttons. Two tables of cases drive the parameterised tests; the single tests cover
 * actions, hidden forms and edits. Nothing is sent or reduced here: actions are only compared, and
 * the send state is set by hand.
 */
#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"
#include "OrvaneCore/Presentation/FeedbackSheetContent.hpp"
#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"

#include "Support/CaseNames.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Send = SendState;
using Control = CrashNoticeContent::Control;
using Stage = CrashSentinel::Stage;

// A filled-in summary shared by the notice tests. Expected mail text and path are taken from a
// second call, so it has to return the same values each time.
CrashReportSummary report()
{
    CrashReportSummary summary;
    summary.name = "Orvane-2026-12-15-101500.ips";
    summary.version = "1.4";
    summary.exception = "SIGSEGV";
    summary.frames = {"orvane::SmartCleanup::run", "main"};
    summary.path = "/home/u/.local/state/Orvane/DiagnosticReports/Orvane-2026-12-15-101500.ips";
    return summary;
}

// The last two flags have defaults, so cases that neither failed nor are sending can leave them
// out.
struct NoticeCase {
    std::string name;
    // The sentinel holds the stage at which the last run stopped. It and the report are
    // independent: either one is enough to show the notice.
    std::optional<Stage> sentinel;
    bool withReport = false;
    Send send = Send::idle;
    std::string body;
    std::vector<std::pair<Control, std::string>> buttons; // in order, with their titles
    bool failed = false;
    bool spinner = false;
};

class CrashNoticeForms : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(CrashNoticeForms, ShowWhatTheRootHolds)
{
    const auto& c = GetParam();
    AppFeature::State state = AppFeature::initialState();
    // Sentinel and report are set only when the case has them, because their absence is part of
    // what is tested.
    if (c.sentinel)
        state.crashNotice.lastCrash = CrashSentinel{*c.sentinel, Date{}, "1.4"};
    if (c.withReport)
        state.crashNotice.report = report();
    state.crashNotice.send = c.send;
    state.crashNotice.note = "it froze";

    // Stops the case if the notice would be hidden, since its content would then mean nothing.
    ASSERT_TRUE(CrashNoticeContent::isShown(state.crashNotice));
    const auto content = CrashNoticeContent::content(state.crashNotice);
    EXPECT_EQ(content.title, "Orvane closed unexpectedly");
    EXPECT_EQ(content.body, c.body);
    EXPECT_EQ(content.report.has_value(), c.withReport);
    // The details are compared only when there is a report; the check above has already failed if
    // its presence is wrong.
    if (content.report) {
        EXPECT_EQ(content.report->mailText, report().emailBody());
        EXPECT_EQ(content.report->path, report().path.string());
    }
    EXPECT_EQ(content.note, "it froze");
    EXPECT_EQ(content.failed, c.failed);
    EXPECT_EQ(content.spinner, c.spinner);
    std::vector<std::pair<Control, std::string>> buttons;
    for (const auto& button : content.buttons) {
        buttons.emplace_back(button.control, button.title);
        // Only "Sending…" is drawn disabled; only "Show the file" and "Sending…" send nothing.
        EXPECT_EQ(button.enabled, button.control != Control::sending) << button.title;
        EXPECT_EQ(button.action.has_value(), button.control != Control::sending && button.control != Control::showFile);
    }
    // The whole list is compared, so a button that is missing, added or out of order fails the
    // case.
    EXPECT_EQ(buttons, c.buttons);
}

// The expected bodies come from the production texts. The cases check which text is chosen, and
// rewording one does not break them. A sentinel selects the text for its stage, and a report alone
// gets the general apology.
const std::string apology = CrashNoticeContent::apologyText;
const std::string polishing(CrashPolicy::noticeText(Stage::cleanup));
const std::string pro(CrashPolicy::noticeText(Stage::recognition));

// Without a report there is nothing to show or send, so only "Not now" is left. A failed upload
// adds the mail button and renames the send button to "Try again", while its control stays
// sendReport. During sending, "Not now" is gone too. Googletest needs unique names within a suite,
// so two cases must not share one.
INSTANTIATE_TEST_SUITE_P(
    States, CrashNoticeForms,
    ::testing::Values(
        NoticeCase{"sentinel and new report", Stage::cleanup, true, Send::idle, polishing,
                   {{Control::showFile, "Show the file"}, {Control::notNow, "Not now"}, {Control::sendReport, "Send report"}}},
        NoticeCase{"report without sentinel", std::nullopt, true, Send::idle, apology,
                   {{Control::showFile, "Show the file"}, {Control::notNow, "Not now"}, {Control::sendReport, "Send report"}}},
        NoticeCase{"recognition sentinel without report", Stage::recognition, false, Send::idle, pro,
                   {{Control::notNow, "Not now"}}},
        NoticeCase{"failed upload", std::nullopt, true, Send::failed, apology,
                   {{Control::showFile, "Show the file"}, {Control::notNow, "Not now"}, {Control::emailIt, "Email it"},
                    {Control::sendReport, "Try again"}},
                   true},
        NoticeCase{"sending", Stage::cleanup, true, Send::sending, polishing,
                   {{Control::showFile, "Show the file"}, {Control::sending, "Sending…"}}, false, true}),
    testing::CaseName());

TEST(CrashNoticeContent, ButtonsSendTheirActions)
{
    AppFeature::State state = AppFeature::initialState();
    state.crashNotice.report = report();
    // The failed state is used because it has the most buttons that send something. "Show the
    // file" carries no action and is skipped, which leaves three actions in the order of the
    // buttons.
    state.crashNotice.send = Send::failed;
    std::vector<CrashNoticeFeature::Action> actions;
    for (const auto& button : CrashNoticeContent::content(state.crashNotice).buttons)
        if (button.action)
            actions.push_back(*button.action);
    EXPECT_EQ(actions, (std::vector<CrashNoticeFeature::Action>{CrashNoticeFeature::DismissTapped{}, CrashNoticeFeature::EmailTapped{},
                                                                CrashNoticeFeature::ReportTapped{}}));
    // The note is passed on exactly as typed. Trimming it here would take away the space or line
    // break the user has just entered.
    EXPECT_EQ(CrashNoticeContent::noteEdited(" a\n"), CrashNoticeFeature::Action(CrashNoticeFeature::NoteChanged{" a\n"}));
}

TEST(CrashNoticeContent, IsHiddenWithoutReportOrSentinel)
{
    // The initial state has neither a sentinel nor a report, as after an ordinary start.
    EXPECT_FALSE(CrashNoticeContent::isShown(AppFeature::initialState().crashNotice));
}

// message, replyTo and send are the input; the other fields, apart from the name, are what the
// sheet must show. An absent replyLine means that no reply is promised.
struct SheetCase {
    std::string name;
    Send send = Send::idle;
    std::string message;
    std::string replyTo;
    FeedbackSheetContent::Middle middle = FeedbackSheetContent::Middle::form;
    std::vector<std::string> buttons;
    bool sendEnabled = false;
    bool placeholder = false;
    std::optional<std::string> replyLine;
};

class FeedbackSheetForms : public ::testing::TestWithParam<SheetCase> {};

TEST_P(FeedbackSheetForms, FollowTheDraftAndTheSendState)
{
    const auto& c = GetParam();
    AppFeature::State state = AppFeature::initialState();
    state.feedback.form = {FeedbackSubmission::Kind::problem, c.message, c.replyTo};
    state.feedback.send = c.send;
    const auto content = FeedbackSheetContent::content(state.feedback);
    EXPECT_EQ(content.middle, c.middle);
    // The failure flag follows directly from the send state, so the table needs no column for it.
    EXPECT_EQ(content.failed, c.send == Send::failed);
    EXPECT_EQ(content.placeholderShown, c.placeholder);
    EXPECT_EQ(content.replyLine, c.replyLine);
    std::vector<std::string> titles;
    for (const auto& button : content.buttons) {
        titles.push_back(button.title);
        // Only the send button can be disabled. Each other button has to stay enabled and close
        // the sheet, so the user can leave while an upload runs.
        if (button.control == FeedbackSheetContent::Control::send) {
            EXPECT_EQ(button.enabled, c.sendEnabled);
            EXPECT_EQ(button.action, FeedbackFeature::Action(FeedbackFeature::SendTapped{}));
        } else {
            EXPECT_TRUE(button.enabled);
            EXPECT_EQ(button.action, FeedbackFeature::Action(FeedbackFeature::SetShowing{false}));
        }
    }
    EXPECT_EQ(titles, c.buttons);
}

using Middle = FeedbackSheetContent::Middle;
const std::vector<std::string> cancelSend{"Cancel", "Send"};

// The placeholder and the send button follow different rules: a message of blanks hides the
// placeholder, as the field is not empty, but still cannot be sent. The reply line repeats the
// address untrimmed, so two typed spaces and the sentence's own make three before it.
INSTANTIATE_TEST_SUITE_P(
    States, FeedbackSheetForms,
    ::testing::Values(SheetCase{"empty form", Send::idle, "", "", Middle::form, cancelSend, false, true, std::nullopt},
                      SheetCase{"blank message", Send::idle, " \n\t", "", Middle::form, cancelSend, false, false, std::nullopt},
                      SheetCase{"message", Send::idle, "Add Vim keys", "", Middle::form, cancelSend, true, false, std::nullopt},
                      SheetCase{"sending", Send::sending, "Add Vim keys", "", Middle::form, {"Cancel", "Sending…"}, false, false, std::nullopt},
                      SheetCase{"failed", Send::failed, "Add Vim keys", "", Middle::form, cancelSend, true, false, std::nullopt},
                      SheetCase{"sent with an address", Send::sent, "m", "  me@example.com ", Middle::thankYou, {"Close"},
                                false, false, "We'll reply to   me@example.com  if there's something to say."},
                      SheetCase{"sent with blanks only", Send::sent, "m", " \t ", Middle::thankYou, {"Close"}, false, false, std::nullopt},
                      // The upload sends no address for line breaks only, so no reply is promised.
                      SheetCase{"sent with line breaks only", Send::sent, "m", " \n ", Middle::thankYou, {"Close"}, false, false, std::nullopt},
                      SheetCase{"sent without an address", Send::sent, "m", "", Middle::thankYou, {"Close"}, false, false, std::nullopt}),
    testing::CaseName());

TEST(FeedbackSheetContent, WithoutAnAddressItSaysWhereToWriteAndOffersNoSend)
{
    using Control = FeedbackSheetContent::Control;
    // A failed send is tried as well, because the missing address must hide the failure message
    // too: trying again would be no help.
    for (const Send send : {Send::idle, Send::failed}) {
        AppFeature::State state = AppFeature::initialState();
        state.feedback.hasAddress = false;
        state.feedback.form = {FeedbackSubmission::Kind::problem, "Add Vim keys", ""};
        state.feedback.send = send;
        const auto content = FeedbackSheetContent::content(state.feedback);
        EXPECT_EQ(content.middle, Middle::noAddress);
        EXPECT_FALSE(content.failed);
        ASSERT_EQ(content.buttons.size(), 2u);
        EXPECT_EQ(content.buttons[0].control, Control::close);
        EXPECT_EQ(content.buttons[0].action, FeedbackSheetContent::closed());
        EXPECT_EQ(content.buttons[1].control, Control::email);
        EXPECT_EQ(content.buttons[1].title, "Write an email");
        // The mail button has no action in the content, so whoever draws the sheet must recognise
        // it by its control.
        EXPECT_FALSE(content.buttons[1].action) << "the view opens the mail itself";
    }
    EXPECT_NE(FeedbackSheetContent::noAddressText().find(OrvaneBrand::supportAddress), std::string::npos);

    // An answer that came while the form had an address still shows.
    AppFeature::State sent = AppFeature::initialState();
    // The send state is looked at before the address, so a finished upload still gets its thanks.
    sent.feedback.hasAddress = false;
    sent.feedback.send = Send::sent;
    EXPECT_EQ(FeedbackSheetContent::content(sent.feedback).middle, Middle::thankYou);
}

TEST(FeedbackSheetContent, KindsAreListedInOrderWithTheirTitles)
{
    // The initial state also fixes the default: a suggestion is selected until the user picks
    // another kind.
    const auto content = FeedbackSheetContent::content(AppFeature::initialState().feedback);
    using Kind = FeedbackSubmission::Kind;
    EXPECT_EQ(content.kinds, (std::vector<std::pair<Kind, std::string>>{
                                 {Kind::suggestion, "Suggestion"}, {Kind::problem, "Something's wrong"}, {Kind::praise, "Something you like"}}));
    EXPECT_EQ(content.kind, Kind::suggestion);
}

TEST(FeedbackSheetContent, EditsCarryTheWholeDraftWithOneFieldReplaced)
{
    using Kind = FeedbackSubmission::Kind;
    // Each helper takes the current draft and returns an action holding a full copy with one field
    // changed. The action carries the whole form, so a field left out of the copy would be lost.
    // All three fields are filled here to make such a loss visible.
    const FeedbackSubmission draft{Kind::problem, "It stops", "me@example.com"};
    EXPECT_EQ(FeedbackSheetContent::kindChosen(draft, Kind::praise),
              FeedbackFeature::Action(FeedbackFeature::FormChanged{{Kind::praise, "It stops", "me@example.com"}}));
    EXPECT_EQ(FeedbackSheetContent::messageEdited(draft, "It stops early"),
              FeedbackFeature::Action(FeedbackFeature::FormChanged{{Kind::problem, "It stops early", "me@example.com"}}));
    // An empty address has to be carried as a real change, so that the user can take it back.
    EXPECT_EQ(FeedbackSheetContent::replyToEdited(draft, ""),
              FeedbackFeature::Action(FeedbackFeature::FormChanged{{Kind::problem, "It stops", ""}}));
}

} // namespace
} // namespace orvane
