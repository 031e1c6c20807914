#include "OrvaneLive/AccessibilityTrust.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "Platform/Accessibility/FakeAccessibility.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

HotkeyClient keys(bool listens)
{
    auto client = HotkeyClient::inert();
    client.isTrusted = [listens] { return listens; };
    client.canPostEvents = [] { return true; };
    return client;
}

CaptureClient capture()
{
    CaptureClient client;
    client.authorizationStatus = [] {
        return CaptureAuthorization{CaptureAuthorization::Status::granted, CaptureAuthorization::Status::granted};
    };
    return client;
}

// Typing into apps needs the accessibility bus as much as the keys need X: a bus that did not answer
// shows the Accessibility step, as its text says.
TEST(AccessibilityTrust, CountsTheAccessibilityBusBesideTheKeys)
{
    struct Case {
        bool listens;
        bool bus;
        bool trusted;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        auto accessibility = std::make_shared<FakeAccessibility>();
        accessibility->enabled = c.bus;
        const auto client = withAccessibilityBus(keys(c.listens), accessibility);
        EXPECT_EQ(client.isTrusted(), c.trusted) << c.listens << c.bus;
        const auto snapshot = PermissionsSnapshot::read(capture(), client);
        EXPECT_EQ(snapshot.accessibilityTrusted, c.trusted);
        const auto steps = PermissionAdvisory::steps(snapshot);
        EXPECT_EQ(!steps.empty() && steps.back().pane == PermissionAdvisory::SettingsPane::accessibility, !c.trusted);
        // Asking for trust switches accessibility on and answers the same widened trust.
        EXPECT_EQ(client.requestTrust(), c.trusted);
        EXPECT_EQ(accessibility->enableRequests, 1);
    }
}

} // namespace
} // namespace orvane
