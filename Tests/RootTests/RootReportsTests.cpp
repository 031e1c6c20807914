/*
 * Checks how the root sends or mails a crash report and how it sends the feedback form. Both
 * uploads work alike: tapping Send raises a draft number and marks the send as sending, and the
 * answer brings that number back so that it can be matched with the current draft. The fakes
 * choose whether an upload succeeds, record what it carried and can hold it at a gate while the
 * test changes the state. The mail link and the mail body are checked as plain strings, without a
 * store.
 */
#include "RootTestSupport.hpp"

#include "../Eventually.hpp"
#include "../PercentDecoded.hpp"

namespace orvane::testing {
namespace {

using Send = AppFeature::CrashSendState;

// The tests share this fixed summary: its name is what the settings must remember, and its version
// and exception turn up in the mail. The space and brackets in "1.2 (45)" give the link something
// to encode.
CrashReportSummary report()
{
    CrashReportSummary r;
    r.name = "Orvane-2026-12-14-101500.ips";
    r.version = "1.2 (45)";
    r.exception = "SIGSEGV";
    r.frames = {"orvane-dazav  cleanupLadder", "libc.so.6  abort"};
    return r;
}

// A gate the test opens to let one held upload answer.
struct Gate {
    Channel<int> channel = Channel<int>::make();
    // Initialised from the channel above, so the order of these two members matters. The shared
    // pointer lets the fakes and the gate hold the same consumer.
    std::shared_ptr<ChannelConsumer<int>> consumer = std::make_shared<ChannelConsumer<int>>(std::move(channel.consumer));
    void open() { channel.producer.yield(1); }
};

class CrashTest : public RootTest {
protected:
    // Without a stage the state has a report but no sentinel, which is how a crash with an unknown
    // stage looks to the root.
    State withReport(std::optional<CrashSentinel::Stage> stage)
    {
        State s = AppFeature::initialState();
        s.crashReport = report();
        if (stage)
            s.lastCrash = CrashSentinel{*stage, Date(1), "1.2"};
        return s;
    }
    // Applies the changes expected whenever a notice with a report closes. The tests use it for a
    // successful upload and for mailing alike.
    void remembered(State& s)
    {
        s.crashReport.reset();
        s.lastCrash.reset();
        // Closing raises the draft once more. After a first send the number goes from 1 to 2; when
        // mailing with no send before, it goes from 0 to 1.
        ++s.crashDraft;
        s.settings.settings.lastSeenCrashReport = report().name;
    }
};

TEST_F(CrashTest, aSentReportClosesTheNoticeAndIsRememberedWithItsStageAndTrimmedNote)
{
    struct Case {
        std::optional<CrashSentinel::Stage> stage;
        std::string note;
        std::optional<std::string> sentStage;
        std::optional<std::string> sentNote;
    };
    // The first note loses its outer white space and goes out as "it froze". The second holds only
    // spaces and has no sentinel, so both its stage and its note are sent as no value.
    for (const auto& c : {Case{CrashSentinel::Stage::recognition, "  it froze \n", "recognition", "it froze"},
                          Case{std::nullopt, "   ", std::nullopt, std::nullopt}}) {
        RootFakes f;
        State initial = withReport(c.stage);
        initial.crashNote = c.note;
        TestStore<Feature> s(initial, [&](DependencyValues& d) { f.install(d); });
        s.send(Feature::ReportCrashTapped{}, [](State& st) {
            st.crashSend = Send::sending;
            st.crashDraft = 1;
        });
        s.receive(Feature::CrashUploadFinished{true, 1}, [&](State& st) {
            st.crashSend = Send::sent;
            remembered(st);
        });
        s.finish();
        // The whole list is compared, so a second upload would fail the test as surely as a wrong
        // stage or note.
        EXPECT_EQ(f.crashSent.value(), (std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
                                           {c.sentStage, c.sentNote}}));
        // Closing the notice must also reach the stored settings, not just the state in memory.
        EXPECT_EQ(f.settings.lastSave()->lastSeenCrashReport, report().name);
    }
}

TEST_F(CrashTest, aFailedSendKeepsTheNoticeForARetry)
{
    fakes.uploadAnswer = false;
    start(withReport(CrashSentinel::Stage::cleanup));
    store->send(Feature::ReportCrashTapped{}, [](State& s) {
        s.crashSend = Send::sending;
        s.crashDraft = 1;
    });
    // Only the send state changes. The report, the sentinel and draft number 1 stay, which is what
    // lets the next tap send again.
    store->receive(Feature::CrashUploadFinished{false, 1}, [](State& s) { s.crashSend = Send::failed; });
    fakes.uploadAnswer = true;
    store->send(Feature::ReportCrashTapped{}, [](State& s) {
        s.crashSend = Send::sending;
        // The retry is a draft of its own, and the answer below has to carry 2 to count.
        s.crashDraft = 2;
    });
    store->receive(Feature::CrashUploadFinished{true, 2}, [&](State& s) {
        s.crashSend = Send::sent;
        remembered(s);
    });
}

// A note edited while the report uploads changes only the note: the upload keeps what it carried,
// no second one starts, and its answer closes the notice or offers a retry with the new note.
TEST_F(CrashTest, editingTheNoteWhileSendingLeavesTheSendAndItsAnswerAlone)
{
    for (const bool uploaded : {true, false}) {
        SCOPED_TRACE(uploaded ? "the upload succeeds" : "the upload fails");
        RootFakes f;
        Gate gate;
        // Holds the upload until gate.open(), which gives the test time to edit the note while the
        // state is still sending.
        f.uploadGate = gate.consumer;
        State initial = withReport(CrashSentinel::Stage::cleanup);
        initial.crashNote = "it froze";
        TestStore<Feature> s(initial, [&](DependencyValues& d) { f.install(d); });
        s.send(Feature::ReportCrashTapped{}, [](State& st) {
            st.crashSend = Send::sending;
            st.crashDraft = 1;
        });
        s.send(Feature::CrashNoteChanged{"it froze after a long dictation"},
               [](State& st) { st.crashNote = "it froze after a long dictation"; });
        // No closure, because a tap during a send must leave the state alone, draft number
        // included.
        s.send(Feature::ReportCrashTapped{});
        // The held upload takes its answer once it is let through, so this has to be set before
        // the gate opens.
        f.uploadAnswer = uploaded;
        gate.open();
        s.receive(Feature::CrashUploadFinished{uploaded, 1}, [&](State& st) {
            st.crashSend = uploaded ? Send::sent : Send::failed;
            if (uploaded)
                remembered(st);
        });
        // One entry with the old note: the upload carries the note as it was at the tap, and the
        // second tap added nothing.
        EXPECT_EQ(f.crashSent.value(), (std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
                                           {"cleanup", "it froze"}}));
        if (uploaded) {
            s.finish();
            EXPECT_EQ(f.settings.lastSave()->lastSeenCrashReport, report().name);
            continue;
        }
        // The retry answers without the gate being opened again. It fails as well, since
        // uploadAnswer is still false, but by then it has recorded the edited note.
        s.send(Feature::ReportCrashTapped{}, [](State& st) {
            st.crashSend = Send::sending;
            st.crashDraft = 2;
        });
        s.receive(Feature::CrashUploadFinished{false, 2}, [](State& st) { st.crashSend = Send::failed; });
        EXPECT_EQ(f.crashSent.value().back().second, std::optional<std::string>("it froze after a long dictation"));
    }
}

TEST_F(CrashTest, mailingClosesTheNoticeAtOnceAndOpensALinkWithTheUntrimmedNote)
{
    State initial = withReport(CrashSentinel::Stage::cleanup);
    initial.crashNote = "  ";
    start(initial);
    // Mailing waits for no answer: the notice closes in the same step as the tap.
    store->send(Feature::EmailCrashTapped{}, [&](State& s) { remembered(s); });
    store->finish();
    const auto urls = fakes.openedURLs.value();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], *AppFeature::crashMailLink(report(), "  "));
    // The two spaces of the note appear as %20%20, followed by %0A%0A for the blank line that
    // parts the note from the report. In the subject the brackets of "(45)" become %28 and %29.
    EXPECT_TRUE(urls[0].starts_with("mailto:support@zudavezovav.ai?subject=Orvane%201.2%20%2845%29%20crash&body=%20%20%0A%0AOrvane%201.2"));
    EXPECT_EQ(fakes.settings.lastSave()->lastSeenCrashReport, report().name);
}

TEST_F(CrashTest, aMailAppThatCannotBeOpenedIsReported)
{
    fakes.mailOpens = false;
    start(withReport(std::nullopt));
    store->send(Feature::EmailCrashTapped{}, [&](State& s) { remembered(s); });
    // The failure arrives after the notice has closed. It adds a message and does not bring the
    // report back.
    store->receive(Feature::CrashMailFailed{},
                   [](State& s) { s.notice = "Couldn’t open a mail app for the crash report."; });
}

TEST_F(CrashTest, dismissingWithoutAReportSavesNothing)
{
    State initial = AppFeature::initialState();
    initial.lastCrash = CrashSentinel{CrashSentinel::Stage::cleanup, Date(1), "1.2"};
    start(initial);
    store->send(Feature::CrashNoticeDismissed{}, [](State& s) {
        s.lastCrash.reset();
        // The draft number rises even though there was no report to send, as it does when a notice
        // with a report closes.
        ++s.crashDraft;
    });
    // With no report in the state, neither tap changes anything or starts an effect, so both are
    // sent without a closure.
    store->send(Feature::ReportCrashTapped{});
    store->send(Feature::EmailCrashTapped{});
    store->finish();
    // The settings remember a report by its name, and here there was none to remember.
    EXPECT_EQ(fakes.settings.saveCount(), 0u);
}

// The link's query holds exactly a subject and a body, whatever the note says.
TEST(CrashMailLink, NotesWithLinkCharactersTravelEncodedAndComeBackIntact)
{
    // The notes hold characters that would end or split a query if left bare, line breaks of both
    // kinds, shell syntax, and letters that take several bytes in UTF-8.
    for (const std::string note : {"", "a&body=injected", "what? #1 100% + more", "line\nbreak\r\n",
                                    "$(touch pwned); `id` 'q' \"d\"", "caf\u00e9 \u2014 ok"}) {
        const auto link = AppFeature::crashMailLink(report(), note);
        ASSERT_TRUE(link) << note;
        const std::string prefix = "mailto:support@zudavezovav.ai?subject=";
        ASSERT_TRUE(link->starts_with(prefix)) << *link;
        const std::string query = link->substr(prefix.size());
        // Encoded text has no bare "&" or "=", so the first match is the real border between the
        // two fields. A note of "a&body=injected" must show up as a%26body%3Dinjected.
        const auto bodyAt = query.find("&body=");
        ASSERT_NE(bodyAt, std::string::npos) << *link;
        // The 6 is the length of "&body=".
        const std::string subject = query.substr(0, bodyAt), body = query.substr(bodyAt + 6);
        // Letters, digits and "-._~" may stand bare in a URL, and "%" starts an encoded byte.
        // Whatever else turns up in a field was left unencoded.
        for (const std::string& part : {subject, body})
            EXPECT_EQ(part.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
                      std::string::npos) << *link;
        EXPECT_EQ(percentDecoded(subject), "Orvane 1.2 (45) crash");
        // An empty note adds no blank lines at the top; otherwise one blank line separates the
        // note from the report.
        EXPECT_EQ(percentDecoded(body), note.empty() ? report().emailBody() : note + "\n\n" + report().emailBody());
    }
}

TEST(CrashMailBody, listsTheFirstTwelveFramesAndNamesNoFile)
{
    CrashReportSummary r = report();
    r.frames.clear();
    // Makes fourteen frames, f0 to f13, two more than the body may list.
    for (int i = 0; i < 14; ++i)
        r.frames.push_back("lib  f" + std::to_string(i));
    const auto body = r.emailBody();
    EXPECT_TRUE(body.starts_with("Orvane 1.2 (45) closed unexpectedly.\n\nWhen: "));
    EXPECT_NE(body.find("\nType: SIGSEGV\n\nTop of the faulting thread:\n  lib  f0\n"), std::string::npos);
    // The closing text follows f11 directly, so the list ends at the twelfth frame with no sign of
    // a cut.
    EXPECT_NE(body.find("  lib  f11\n\n(Sent by hand"), std::string::npos);
    EXPECT_EQ(body.find("f12"), std::string::npos);
    // The report's file name is kept for the settings and must not appear in the mail.
    EXPECT_EQ(body.find(r.name), std::string::npos);
    EXPECT_TRUE(body.ends_with("Nothing was collected automatically.)"));
}

class FeedbackTest : public RootTest {
protected:
    // The white space around the message is there on purpose: feedback goes out as typed, whereas
    // the note of a crash report is trimmed.
    FeedbackSubmission form{FeedbackSubmission::Kind::problem, "  the key sticks\n", "ana@example.org"};

    // The sheet shows the form and Send is tapped.
    void startSending()
    {
        State initial = AppFeature::initialState();
        initial.showingFeedback = true;
        initial.feedback = form;
        start(initial);
        store->send(Feature::SendFeedbackTapped{}, [](State& s) {
            s.feedbackSend = Send::sending;
            s.feedbackDraft = 1;
        });
    }
    // The same, with the upload held until the gate opens.
    Gate sendHeld()
    {
        Gate gate;
        fakes.uploadGate = gate.consumer;
        startSending();
        return gate;
    }
};

TEST_F(FeedbackTest, aBlankMessageIsNeverSent)
{
    start();
    store->send(Feature::SetShowingFeedback{true}, [](State& s) { s.showingFeedback = true; });
    FeedbackSubmission blank{FeedbackSubmission::Kind::praise, " \n\t", ""};
    store->send(Feature::FeedbackChanged{blank}, [&](State& s) { s.feedback = blank; });
    // A message of nothing but white space counts as blank. The tap changes no state, and the
    // fakes must have recorded no upload.
    store->send(Feature::SendFeedbackTapped{});
    store->finish();
    EXPECT_TRUE(fakes.feedbackSent.value().empty());
}

TEST_F(FeedbackTest, aSentFormShowsSentUntilTheSheetShowsAgain)
{
    start();
    store->send(Feature::SetShowingFeedback{true}, [](State& s) { s.showingFeedback = true; });
    store->send(Feature::FeedbackChanged{form}, [&](State& s) { s.feedback = form; });
    store->send(Feature::SendFeedbackTapped{}, [](State& s) {
        s.feedbackSend = Send::sending;
        s.feedbackDraft = 1;
    });
    store->receive(Feature::FeedbackUploadFinished{true, 1}, [](State& s) { s.feedbackSend = Send::sent; });
    // After a success another tap does nothing; the form has to be shown afresh before it can send
    // again.
    store->send(Feature::SendFeedbackTapped{});
    // Showing the sheet again clears the sent form and raises the draft from 1 to 2, although
    // showingFeedback was already true.
    store->send(Feature::SetShowingFeedback{true}, [](State& s) {
        s.feedback = {};
        s.feedbackSend = Send::idle;
        s.feedbackDraft = 2;
    });
    store->finish();
    EXPECT_EQ(fakes.feedbackSent.value(), std::vector<FeedbackSubmission>{form}) << "sent untrimmed, once";
}

TEST_F(FeedbackTest, afterAFailureAnEditReturnsToIdleAndATapRetries)
{
    fakes.uploadAnswer = false;
    startSending();
    store->receive(Feature::FeedbackUploadFinished{false, 1}, [](State& s) { s.feedbackSend = Send::failed; });
    auto edited = form;
    edited.kind = FeedbackSubmission::Kind::suggestion;
    // After a failure an edit begins a new draft, so the number rises to 2 and the failed mark
    // goes away.
    store->send(Feature::FeedbackChanged{edited}, [&](State& s) {
        s.feedback = edited;
        s.feedbackSend = Send::idle;
        s.feedbackDraft = 2;
    });
    // Closing clears the form and raises the number again, from 2 to 3, even though nothing is
    // being sent.
    store->send(Feature::SetShowingFeedback{false}, [](State& s) {
        s.showingFeedback = false;
        s.feedback = {};
        s.feedbackDraft = 3;
    });
}

// An edit made while the feedback uploads changes the form, not the send: the state stays sending,
// a second Send starts nothing, and the first upload's answer still lands.
TEST_F(FeedbackTest, editingWhileSendingKeepsTheOneUploadAndItsAnswer)
{
    Gate gate = sendHeld();
    auto edited = form;
    edited.message += " and then it repeats";
    // Unlike an edit after a failure, this one leaves the draft at 1. Were it raised, the answer
    // for draft 1 would no longer match and the state would stay at sending.
    store->send(Feature::FeedbackChanged{edited}, [&](State& s) { s.feedback = edited; });
    store->send(Feature::SendFeedbackTapped{});
    gate.open();
    store->receive(Feature::FeedbackUploadFinished{true, 1}, [](State& s) { s.feedbackSend = Send::sent; });
    store->finish();
    // The upload carries the form as it was at the tap, without the words added later.
    EXPECT_EQ(fakes.feedbackSent.value(), std::vector<FeedbackSubmission>{form});
}

TEST_F(FeedbackTest, whetherThereIsAFeedbackAddressIsReadEachTimeTheFormOpens)
{
    fakes.feedbackHasAddress = false;
    start();
    // The root's copy of the flag follows the fake at the moment the sheet opens.
    store->send(Feature::SetShowingFeedback{true}, [](State& s) {
        s.showingFeedback = true;
        s.feedbackHasAddress = false;
    });
    store->send(Feature::SetShowingFeedback{false}, [](State& s) {
        s.showingFeedback = false;
        s.feedbackDraft = 1;
    });
    // An address configured while the app runs counts from the next opening.
    fakes.feedbackHasAddress = true;
    store->send(Feature::SetShowingFeedback{true}, [](State& s) {
        s.showingFeedback = true;
        s.feedbackHasAddress = true;
    });
}

TEST_F(FeedbackTest, closingTheSheetDuringASendDropsItsAnswerAndOnlyTheNewestSendsAnswerCounts)
{
    Gate gate = sendHeld();
    store->send(Feature::SendFeedbackTapped{});
    // Closing gives up the running send: the state goes back to idle and the draft rises to 2, so
    // an answer for draft 1 finds no match.
    store->send(Feature::SetShowingFeedback{false}, [](State& s) {
        s.showingFeedback = false;
        s.feedback = {};
        s.feedbackSend = Send::idle;
        s.feedbackDraft = 2;
    });
    store->send(Feature::SetShowingFeedback{true}, [](State& s) { s.showingFeedback = true; });
    FeedbackSubmission second{FeedbackSubmission::Kind::praise, "it types fast", ""};
    store->send(Feature::FeedbackChanged{second}, [&](State& s) { s.feedback = second; });
    // The first send still hangs at the gate; the new draft goes out on a send of its own.
    ASSERT_TRUE(eventually([&] { return fakes.feedbackSent.value().size() == 1; }));
    // The first upload was recorded before it stopped at the gate, which fixes the order of the
    // list checked at the end. Both uploads will answer false, the held one too, since it picks
    // its answer only when let through.
    fakes.uploadAnswer = false;
    store->send(Feature::SendFeedbackTapped{}, [](State& s) {
        s.feedbackSend = Send::sending;
        s.feedbackDraft = 3;
    });
    // This answer comes while the first upload is still held, so one hanging send does not block
    // the next.
    store->receive(Feature::FeedbackUploadFinished{false, 3}, [](State& s) { s.feedbackSend = Send::failed; });
    gate.open();
    // The closed draft's answer must not turn the new draft's failure into a thank-you.
    store->receive(Feature::FeedbackUploadFinished{false, 1});
    EXPECT_EQ(fakes.feedbackSent.value(), (std::vector<FeedbackSubmission>{form, second}));
}

} // namespace
} // namespace orvane::testing
