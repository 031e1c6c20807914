/*
 * Drives the crash notice through the root feature: sending the report, mailing it or dismissing
 * the notice. A send goes from `ReportTapped` to `UploadFinished`; a successful upload or a mail
 * closes the notice, and a `ReportSeen` delegate then has the root save the report's name in the
 * settings. Each accepted send raises `draft` and its answer carries that number back, so expected
 * answers must name the right draft. `CrashTest` holds the shared starting state and closing
 * changes, while the last test checks the mail's text without a store.
 */
#include "RootTestSupport.hpp"

#include "Support/Eventually.hpp"
#include "Support/PercentDecoded.hpp"
#include "Support/SampleCrashReport.hpp"

namespace orvane::testing {
namespace {

using Send = SendState;


// A gate the test opens to let one held upload answer.
struct Gate {
    Channel<int> channel = Channel<int>::make();
    // Moves the consumer out of `channel`, so `channel` must be declared first: members are
    // initialized in the order of declaration. It is shared because the fake upload holds it as
    // well.
    std::shared_ptr<ChannelConsumer<int>> consumer = std::make_shared<ChannelConsumer<int>>(std::move(channel.consumer));
    void open() { channel.producer.yield(1); }
};

class CrashTest : public RootTest {
protected:
    // Without a stage, the state has a report but no sentinel, so `lastCrash` stays empty and a
    // send has no stage to name.
    State withReport(std::optional<CrashSentinel::Stage> stage)
    {
        State s = AppFeature::initialState();
        s.crashNotice.report = sampleCrashReport();
        if (stage)
            s.crashNotice.lastCrash = CrashSentinel{*stage, Date(1), "1.2"};
        return s;
    }
    // The notice closes.
    static void dismissed(State& s)
    {
        s.crashNotice.report.reset();
        s.crashNotice.lastCrash.reset();
        // Counted from the current value, since closing raises the draft as well: 1 becomes 2
        // after a first send, and 2 becomes 3 after a retry.
        ++s.crashNotice.draft;
    }
    // It tells the root which report was seen, and the root remembers it in the settings.
    static Feature::Action seen()
    {
        return Feature::CrashNotice{CrashNoticeFeature::Delegate{CrashNoticeFeature::ReportSeen{sampleCrashReport().name}}};
    }
    static void remembered(State& s) { s.settings.settings.lastSeenCrashReport = sampleCrashReport().name; }
};

TEST_F(CrashTest, aSentReportClosesTheNoticeAndIsRememberedWithItsStageAndTrimmedNote)
{
    struct Case {
        std::optional<CrashSentinel::Stage> stage;
        std::string note;
        std::optional<std::string> sentStage;
        std::optional<std::string> sentNote;
    };
    // The first note loses its blanks at both ends. The second is nothing but blanks and is sent
    // as no note at all, not as an empty one.
    for (const auto& c : {Case{CrashSentinel::Stage::recognition, "  it froze \n", "recognition", "it froze"},
                          Case{std::nullopt, "   ", std::nullopt, std::nullopt}}) {
        RootFakes f;
        State initial = withReport(c.stage);
        initial.crashNotice.note = c.note;
        TestStore<Feature> s(initial, [&](DependencyValues& d) { f.install(d); });
        s.send(Feature::CrashNotice{CrashNoticeFeature::ReportTapped{}}, [](State& st) {
            st.crashNotice.send = Send::sending;
            st.crashNotice.draft = 1;
        });
        // The 1 is the draft set by the tap above.
        s.receive(Feature::CrashNotice{CrashNoticeFeature::UploadFinished{true, 1}}, [&](State& st) {
            st.crashNotice.send = Send::sent;
            // Closing doesn't touch `send`, so it stays at `sent` after the report is gone.
            dismissed(st);
        });
        s.receive(seen(), remembered);
        s.finish();
        // The whole list is compared, so a second upload would fail here too.
        EXPECT_EQ(f.crashSent.value(), (std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
                                           {c.sentStage, c.sentNote}}));
        EXPECT_EQ(f.settings.lastSave()->lastSeenCrashReport, sampleCrashReport().name);
    }
}

TEST_F(CrashTest, aFailedSendKeepsTheNoticeForARetry)
{
    fakes.uploadAnswer = false;
    start(withReport(CrashSentinel::Stage::cleanup));
    store->send(Feature::CrashNotice{CrashNoticeFeature::ReportTapped{}}, [](State& s) {
        s.crashNotice.send = Send::sending;
        s.crashNotice.draft = 1;
    });
    // A failure changes `send` alone. Report, sentinel and draft stay, which is what lets the next
    // tap send again, as draft 2.
    store->receive(Feature::CrashNotice{CrashNoticeFeature::UploadFinished{false, 1}},
                   [](State& s) { s.crashNotice.send = Send::failed; });
    // Set before the tap, because the upload may ask for its answer as soon as it starts.
    fakes.uploadAnswer = true;
    store->send(Feature::CrashNotice{CrashNoticeFeature::ReportTapped{}}, [](State& s) {
        s.crashNotice.send = Send::sending;
        s.crashNotice.draft = 2;
    });
    store->receive(Feature::CrashNotice{CrashNoticeFeature::UploadFinished{true, 2}}, [&](State& s) {
        s.crashNotice.send = Send::sent;
        dismissed(s);
    });
    store->receive(seen(), remembered);
}

// A note edited while the report uploads changes only the note: the upload keeps what it carried,
// no second one starts, and its answer closes the notice or offers a retry with the new note.
TEST_F(CrashTest, editingTheNoteWhileSendingLeavesTheSendAndItsAnswerAlone)
{
    for (const bool uploaded : {true, false}) {
        SCOPED_TRACE(uploaded ? "the upload succeeds" : "the upload fails");
        RootFakes f;
        Gate gate;
        // The upload waits at this gate, which gives the test time to edit the note and tap again
        // while the send is under way.
        f.uploadGate = gate.consumer;
        State initial = withReport(CrashSentinel::Stage::cleanup);
        initial.crashNotice.note = "it froze";
        TestStore<Feature> s(initial, [&](DependencyValues& d) { f.install(d); });
        s.send(Feature::CrashNotice{CrashNoticeFeature::ReportTapped{}}, [](State& st) {
            st.crashNotice.send = Send::sending;
            st.crashNotice.draft = 1;
        });
        s.send(Feature::CrashNotice{CrashNoticeFeature::NoteChanged{"it froze after a long dictation"}},
               [](State& st) { st.crashNotice.note = "it froze after a long dictation"; });
        // No closure, so no change is expected: a tap during a send is ignored and the draft stays
        // at 1.
        s.send(Feature::CrashNotice{CrashNoticeFeature::ReportTapped{}});
        // Set while the upload still waits. After `open` it would be too late, as the upload could
        // already have answered with the old value.
        f.uploadAnswer = uploaded;
        gate.open();
        s.receive(Feature::CrashNotice{CrashNoticeFeature::UploadFinished{uploaded, 1}}, [&](State& st) {
            st.crashNotice.send = uploaded ? Send::sent : Send::failed;
            if (uploaded)
                dismissed(st);
        });
        if (uploaded)
            s.receive(seen(), remembered);
        // One entry with the old note: neither the edit nor the second tap reached the upload.
        EXPECT_EQ(f.crashSent.value(), (std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
                                           {"cleanup", "it froze"}}));
        if (uploaded) {
            s.finish();
            EXPECT_EQ(f.settings.lastSave()->lastSeenCrashReport, sampleCrashReport().name);
            continue;
        }
        // Reached only when the first upload failed. The fake still answers false, so draft 2
        // fails as well, but it shows what a retry carries.
        s.send(Feature::CrashNotice{CrashNoticeFeature::ReportTapped{}}, [](State& st) {
            st.crashNotice.send = Send::sending;
            st.crashNotice.draft = 2;
        });
        s.receive(Feature::CrashNotice{CrashNoticeFeature::UploadFinished{false, 2}},
                  [](State& st) { st.crashNotice.send = Send::failed; });
        EXPECT_EQ(f.crashSent.value().back().second, std::optional<std::string>("it froze after a long dictation"));
    }
}

TEST_F(CrashTest, mailingClosesTheNoticeAtOnceAndOpensALinkWithTheUntrimmedNote)
{
    State initial = withReport(CrashSentinel::Stage::cleanup);
    initial.crashNotice.note = "  ";
    start(initial);
    // The notice closes in the tap's own step, before it is known whether a mail app opens.
    store->send(Feature::CrashNotice{CrashNoticeFeature::EmailTapped{}}, dismissed);
    store->receive(seen(), remembered);
    store->finish();
    const auto urls = fakes.openedURLs.value();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], *CrashNoticeFeature::mailLink(sampleCrashReport(), "  "));
    // The note's two blanks open the body as %20%20, followed by an empty line and the report's
    // text. An upload would have sent no note for the same input.
    EXPECT_TRUE(urls[0].starts_with("mailto:support@zudavezovav.ai?subject=Orvane%201.2%20%2845%29%20crash&body=%20%20%0A%0AOrvane%201.2"));
    EXPECT_EQ(fakes.settings.lastSave()->lastSeenCrashReport, sampleCrashReport().name);
}

TEST_F(CrashTest, aMailAppThatCannotBeOpenedIsReported)
{
    fakes.mailOpens = false;
    start(withReport(std::nullopt));
    store->send(Feature::CrashNotice{CrashNoticeFeature::EmailTapped{}}, dismissed);
    store->receive(seen(), remembered);
    // By now the notice is closed and the report is remembered. The failure doesn't bring it back
    // and is told through the root's `notice`.
    store->receive(Feature::CrashNotice{CrashNoticeFeature::MailFailed{}});
    store->receive(
        Feature::CrashNotice{CrashNoticeFeature::Delegate{
            CrashNoticeFeature::ShowNotice{"Couldn’t open a mail app for the crash report."}}},
        [](State& s) { s.notice = "Couldn’t open a mail app for the crash report."; });
}

TEST_F(CrashTest, dismissingWithoutAReportSavesNothing)
{
    State initial = AppFeature::initialState();
    // A sentinel without a report: there is no report name to remember, so closing sends no
    // `ReportSeen` and the settings aren't written.
    initial.crashNotice.lastCrash = CrashSentinel{CrashSentinel::Stage::cleanup, Date(1), "1.2"};
    start(initial);
    store->send(Feature::CrashNotice{CrashNoticeFeature::DismissTapped{}}, [](State& s) {
        s.crashNotice.lastCrash.reset();
        ++s.crashNotice.draft;
    });
    // With no report, both taps change nothing; the draft doesn't rise either.
    store->send(Feature::CrashNotice{CrashNoticeFeature::ReportTapped{}});
    store->send(Feature::CrashNotice{CrashNoticeFeature::EmailTapped{}});
    store->finish();
    EXPECT_EQ(fakes.settings.saveCount(), 0u);
}

TEST(CrashMailBody, listsTheFirstTwelveFramesAndNamesNoFile)
{
    CrashReportSummary r = sampleCrashReport();
    r.frames.clear();
    // Fourteen frames, f0 to f13, two more than the mail lists.
    for (int i = 0; i < 14; ++i)
        r.frames.push_back("lib  f" + std::to_string(i));
    const auto body = r.emailBody();
    EXPECT_TRUE(body.starts_with("Orvane 1.2 (45) closed unexpectedly.\n\nWhen: "));
    EXPECT_NE(body.find("\nType: SIGSEGV\n\nTop of the faulting thread:\n  lib  f0\n"), std::string::npos);
    // f11 is the twelfth frame, as they count from zero. The closing remark must follow after one
    // empty line, with no hint of the frames left out.
    EXPECT_NE(body.find("  lib  f11\n\n(Sent by hand"), std::string::npos);
    EXPECT_EQ(body.find("f12"), std::string::npos);
    EXPECT_EQ(body.find(r.name), std::string::npos);
    EXPECT_TRUE(body.ends_with("Nothing was collected automatically.)"));
}

} // namespace
} // namespace orvane::testing
