/*
 * Checks what the capture and speech clients answer when nothing real stands behind them, and
 * whether such a call is reported. One helper drives every operation of a CaptureClient, so the
 * inert and the default client must give the same neutral answers and differ just in what the
 * IssueRecorder collects. The ProSpeechClient values are compared in the same way. Device lookup
 * by uid is checked at the end on a plain list.
 */
#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/ProSpeechClient.hpp"

#include <gtest/gtest.h>

#include "Store/IssueReporter.hpp"

namespace orvane {
namespace {

// Calls every operation of a capture client once, in declaration order, and checks the neutral answers.
void expectNeutralAnswers(const CaptureClient& client)
{
    // The calls from here to stop run in the order of the expected report list further down.
    // Moving one changes the order of the reports and fails that comparison.
    EXPECT_EQ(client.authorizationStatus(), CaptureAuthorization{});
    EXPECT_FALSE(client.requestAuthorization());
    EXPECT_TRUE(client.supportedLocales().empty());
    EXPECT_TRUE(client.availableInputDevices().empty());
    client.prepareAssets(std::nullopt);
    auto stream = client.start(std::string("en-US"), std::nullopt, {"word"}, SpeechDomain::prose, CaptureOwner::dictation());
    EXPECT_EQ(stream.next(), std::nullopt);   // finishes at once without events
    client.setProCapture(true);
    EXPECT_TRUE(client.proSamples().empty());
    EXPECT_EQ(client.inputLevel(), 0.0f);
    client.stop(CaptureOwner::dictation());
}

TEST(CaptureClient, InertValueIsNeutralAndSilent)
{
    // The recorder is created before the client is used, so that it is in place for the first call
    // that could report.
    IssueRecorder recorder;
    expectNeutralAnswers(CaptureClient::inert());
    EXPECT_TRUE(recorder.issues().empty());
}

TEST(CaptureClient, DefaultClientReportsEachOperationByName)
{
    IssueRecorder recorder;
    expectNeutralAnswers(CaptureClient{});
    // Vectors compare by content and order, so this also proves that each operation reports
    // exactly once: ten calls, ten entries.
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{
                                     "Unimplemented: 'CaptureClient.authorizationStatus'",
                                     "Unimplemented: 'CaptureClient.requestAuthorization'",
                                     "Unimplemented: 'CaptureClient.supportedLocales'",
                                     "Unimplemented: 'CaptureClient.availableInputDevices'",
                                     "Unimplemented: 'CaptureClient.prepareAssets'",
                                     "Unimplemented: 'CaptureClient.start'",
                                     "Unimplemented: 'CaptureClient.setProCapture'",
                                     "Unimplemented: 'CaptureClient.proSamples'",
                                     "Unimplemented: 'CaptureClient.inputLevel'",
                                     "Unimplemented: 'CaptureClient.stop'",
                                 }));
}

TEST(ProSpeechClient, StockValuesAreUnavailableAndDefaultsReport)
{
    IssueRecorder recorder;
    // The live, preview and unavailable values share one loop, because all three must answer as
    // unavailable without a report.
    for (const auto& client : {DependencyKey<ProSpeechClient>::liveValue(), DependencyKey<ProSpeechClient>::previewValue(),
                               ProSpeechClient::unavailable()}) {
        EXPECT_FALSE(client.isAvailable());
        EXPECT_EQ(client.transcribe({0.1f, 0.2f}), std::nullopt);
        client.prewarm();
        client.unload();
    }
    EXPECT_TRUE(recorder.issues().empty());

    // The test value is the bare client: an unexpected call is reported.
    ProSpeechClient bare = DependencyKey<ProSpeechClient>::testValue();
    // The bare client gives the same answers as the stock values. The report is the one visible
    // difference, so a caller cannot tell from the answer that a call was unexpected.
    EXPECT_FALSE(bare.isAvailable());
    EXPECT_EQ(bare.transcribe({}), std::nullopt);
    bare.prewarm();
    bare.unload();
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{"Unimplemented: 'ProSpeechClient.isAvailable'",
                                                           "Unimplemented: 'ProSpeechClient.transcribe'",
                                                           "Unimplemented: 'ProSpeechClient.prewarm'",
                                                           "Unimplemented: 'ProSpeechClient.unload'"}));
}

TEST(AudioInputDevice, FindByUid)
{
    // The list holds an empty uid and a repeated one on purpose: a missing choice must not match
    // the empty uid, and the first of two equal uids wins.
    const std::vector<AudioInputDevice> devices = {{"", "Nameless", false}, {"a", "A", true}, {"a", "Second A", false}};
    EXPECT_EQ(AudioInputDevice::find(std::nullopt, devices), std::nullopt);   // even with an empty uid listed
    EXPECT_EQ(AudioInputDevice::find(std::string("a"), devices)->name, "A");
    EXPECT_EQ(AudioInputDevice::find(std::string("b"), devices), std::nullopt);
}

} // namespace
} // namespace orvane
