#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/ProSpeechClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "InsertionKit/InsertionClient.hpp"
#include "OrvaneCore/Clients/CrashSentinelStore.hpp"
#include "OrvaneCore/Clients/PasteboardClient.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Clients/SecureInputClient.hpp"
#include "OrvaneCore/Clients/SoundCueClient.hpp"
#include "Store/IssueReporter.hpp"
#include "Store/TestContext.hpp"
#include "ZuvavUde/CloudCleanupClient.hpp"
#include "ZuvavUde/VoiceClient.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvane {
namespace {

// In a test every client answers its test value, which reports a call the test did not set up;
// a test that wants a client to stay quiet asks for its inert value by name.
TEST(ClientValues, testValuesReportUnexpectedCallsAndInertValuesStayQuiet)
{
    struct Case {
        const char* issue;
        std::function<void()> callTestValue;
        std::function<void()> callInertValue;
    };
    const Case cases[] = {
        {"Unimplemented: 'CaptureClient.start'", [] { dependency<CaptureClient>().start({}, {}, {}, SpeechDomain::prose, CaptureOwner::dictation()); },
         [] { CaptureClient::inert().start({}, {}, {}, SpeechDomain::prose, CaptureOwner::dictation()); }},
        {"Unimplemented: 'ProSpeechClient.isAvailable'", [] { dependency<ProSpeechClient>().isAvailable(); },
         [] { ProSpeechClient::unavailable().isAvailable(); }},
        {"Unimplemented: 'HotkeyClient.start'", [] { dependency<HotkeyClient>().start({}); },
         [] { HotkeyClient::inert().start({}); }},
        {"Unimplemented: 'InsertionClient.insert'", [] { dependency<InsertionClient>().insert("text", {}); },
         [] { InsertionClient::inert().insert("text", {}); }},
        {"Unimplemented: 'SoundCueClient.play'", [] { dependency<SoundCueClient>().play(SoundCue::listeningBegan); },
         [] { SoundCueClient::inert().play(SoundCue::listeningBegan); }},
        {"Unimplemented: 'SecureInputClient.holderName'", [] { dependency<SecureInputClient>().holderName(); },
         [] { SecureInputClient::inert().holderName(); }},
        {"Unimplemented: 'CrashSentinelStore.mark'", [] { dependency<CrashSentinelStore>().mark({}); },
         [] { CrashSentinelStore::inert().mark({}); }},
        {"Unimplemented: 'VoiceClient.cleanupTranscript'",
         [] { dependency<VoiceClient>().cleanupTranscript("text", {}); },
         [] { VoiceClient::inert().cleanupTranscript("text", {}); }},
        {"Unimplemented: 'CloudCleanupClient.clean'", [] { dependency<CloudCleanupClient>().clean("text", {}); },
         [] { CloudCleanupClient::unconfigured().clean("text", {}); }},
        {"Unimplemented: 'ProCleanupClient.clean'", [] { dependency<ProCleanupClient>().clean("text", {}, "en-US"); },
         [] { ProCleanupClient::inert().clean("text", {}, "en-US"); }},
        {"Unimplemented: 'PasteboardClient.copy'", [] { dependency<PasteboardClient>().copy("text"); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issue);
        IssueRecorder recorder;
        c.callTestValue();
        EXPECT_EQ(recorder.issues(), std::vector<std::string>{c.issue});
        recorder.clear();
        if (c.callInertValue)
            c.callInertValue();
        EXPECT_EQ(recorder.issues(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace orvane
