/*
 * Checks how microphone and speech access become authorization states, and how a pair of those
 * states becomes the refusal shown to the user. The first half maps platform access values to a
 * Status. The second half feeds pairs of Status to captureRefusal, which gives a message or
 * nothing, and checks allGranted on two pairs.
 */
#include "CaptureKit/CaptureAuthorization.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Status = CaptureAuthorization::Status;

TEST(CaptureAuthorization, AccessStatesMapByMeaning)
{
    EXPECT_EQ(CaptureAuthorization::microphoneStatus(MicrophoneAccess::unknown), Status::undetermined);
    // A missing sound server and a missing speech model both map to restricted, which keeps them
    // apart from a server that refused the app.
    EXPECT_EQ(CaptureAuthorization::microphoneStatus(MicrophoneAccess::noSoundServer), Status::restricted);
    EXPECT_EQ(CaptureAuthorization::microphoneStatus(MicrophoneAccess::refused), Status::denied);
    EXPECT_EQ(CaptureAuthorization::microphoneStatus(MicrophoneAccess::granted), Status::granted);
    EXPECT_EQ(CaptureAuthorization::speechStatus(SpeechAccess::unknown), Status::undetermined);
    EXPECT_EQ(CaptureAuthorization::speechStatus(SpeechAccess::modelMissing), Status::restricted);
    EXPECT_EQ(CaptureAuthorization::speechStatus(SpeechAccess::granted), Status::granted);
}

// The refusals name the Linux remedy, never a macOS settings pane.
TEST(CaptureAuthorization, RefusalDecision)
{
    const std::string noServer = "Microphone access is off \u2014 start the sound server (PulseAudio or PipeWire), then "
                                 "choose a microphone in your desktop's sound settings";
    const std::string refused = "Microphone access is off \u2014 the sound server refused this app; run Orvane in your "
                                "own desktop session, not as another user";
    const std::string speechOff =
        "Speech recognition is off \u2014 install the speech model package pocketsphinx-en-us, then try again";
    const std::string unrecorded = "The sound server gave no answer for the microphone. Make sure it is running "
                                   "(PulseAudio or PipeWire), then try again.";
    // The first status of each pair is the microphone's, the second is speech recognition's.
    struct Row {
        CaptureAuthorization authorization;
        std::optional<std::string> refusal;
    };
    // The microphone is judged first: undetermined with denied speech still gives the microphone's
    // message. Speech matters once the microphone is granted, and then undetermined and restricted
    // share one text, whereas the microphone has a separate text for each state.
    const Row rows[] = {
        {{Status::undetermined, Status::granted}, unrecorded},
        {{Status::undetermined, Status::denied}, unrecorded},
        {{Status::denied, Status::granted}, refused},
        {{Status::restricted, Status::undetermined}, noServer},
        {{Status::granted, Status::granted}, std::nullopt},
        {{Status::granted, Status::undetermined}, speechOff},
        {{Status::granted, Status::restricted}, speechOff},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(captureRefusal(row.authorization), row.refusal);
        // A granted pair has no text to search, and reading the empty optional below would be
        // undefined.
        if (!row.refusal)
            continue;
        for (const char* mac : {"System Settings", "Privacy", "macOS"})
            EXPECT_EQ(row.refusal->find(mac), std::string::npos) << *row.refusal;
    }
    // Both halves must be granted; one denied half is enough to make this false.
    EXPECT_TRUE((CaptureAuthorization{Status::granted, Status::granted}.allGranted()));
    EXPECT_FALSE((CaptureAuthorization{Status::granted, Status::denied}.allGranted()));
}

} // namespace
} // namespace orvane
