#include "CaptureKit/CaptureAuthorization.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Status = CaptureAuthorization::Status;

TEST(CaptureAuthorization, RawCodesMapByMeaning)
{
    struct Row {
        long raw;
        Status microphone;
        Status speech;
    };
    // The two code tables order denied and restricted differently.
    const Row rows[] = {{0, Status::undetermined, Status::undetermined}, {1, Status::restricted, Status::denied},
                        {2, Status::denied, Status::restricted},         {3, Status::granted, Status::granted},
                        {4, Status::undetermined, Status::undetermined}, {-1, Status::undetermined, Status::undetermined}};
    for (const auto& row : rows) {
        EXPECT_EQ(CaptureAuthorization::microphoneStatus(row.raw), row.microphone) << row.raw;
        EXPECT_EQ(CaptureAuthorization::speechStatus(row.raw), row.speech) << row.raw;
    }
}

TEST(CaptureAuthorization, RefusalDecision)
{
    const std::string micOff = "Microphone access is off \u2014 turn it on in System Settings \u203a Privacy & Security \u203a Microphone";
    const std::string speechOff =
        "Speech recognition access is off \u2014 turn it on in System Settings \u203a Privacy & Security \u203a Speech Recognition";
    const std::string unrecorded =
        "macOS did not record an answer for the microphone. If you have more than one copy of Orvane installed, remove the old one and try again.";
    struct Row {
        CaptureAuthorization authorization;
        std::optional<std::string> refusal;
    };
    const Row rows[] = {
        {{Status::undetermined, Status::granted}, unrecorded},
        {{Status::undetermined, Status::denied}, unrecorded},
        {{Status::denied, Status::granted}, micOff},
        {{Status::restricted, Status::undetermined}, micOff},
        {{Status::granted, Status::granted}, std::nullopt},
        {{Status::granted, Status::undetermined}, speechOff},
        {{Status::granted, Status::restricted}, speechOff},
    };
    for (const auto& row : rows) EXPECT_EQ(captureRefusal(row.authorization), row.refusal);
    EXPECT_TRUE((CaptureAuthorization{Status::granted, Status::granted}.allGranted()));
    EXPECT_FALSE((CaptureAuthorization{Status::granted, Status::denied}.allGranted()));
}

} // namespace
} // namespace orvane
