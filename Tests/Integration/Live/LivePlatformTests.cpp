/*
 * Drives the live platform through the clients it installs into a DependencyValues: the tests
 * fetch a client by type, call it, and check its answers or the issues recorded meanwhile. Tests
 * that press keys or use the desktop's services ask desktopAvailable() first and skip without it.
 * Scopes matter as much as calls: the values are declared after their platform so that they are
 * destroyed first, and an issue recorder stands outside the platform's block to hear what is
 * reported as it ends.
 */
#include "../../HotkeyKitTests/IntentWaiter.hpp"
#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "InsertionKit/InsertionClient.hpp"
#include "OrvaneCore/Clients/AppActivationClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/PasteboardClient.hpp"
#include "OrvaneCore/Clients/SecureInputClient.hpp"
#include "OrvaneLive/LivePlatform.hpp"
#include "Store/IssueReporter.hpp"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <optional>

namespace orvane {
namespace {

// X key codes (evdev + 8) of the keys pressed.
constexpr unsigned xLeftAlt = 64, xSpace = 65;

bool desktopAvailable()
{
    // Looks only at whether the variables exist and tries no connection, so a set but empty one
    // counts as present.
    return std::getenv("DISPLAY") && std::getenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(LivePlatform, itsActivationStreamsHearWhatTheToolkitReports)
{
    LivePlatform platform;
    DependencyValues values;
    platform.install(values, [] {});
    auto client = values.get<AppActivationClient>();
    auto first = client.activations();
    auto second = client.activations();
    platform.activations().activated();
    // A token cancelled beforehand keeps next() from waiting: a queued activation still comes out,
    // and an empty stream answers with nothing. One activation must therefore give each stream one
    // true and then one false.
    CancellationToken noWait;
    noWait.cancel();
    for (auto* stream : {&first, &second}) {
        EXPECT_TRUE(stream->next(noWait));
        EXPECT_FALSE(stream->next(noWait));
    }
    // A stream that stopped is left; the others still hear the next activation.
    auto third = client.activations();
    platform.activations().activated();
    EXPECT_TRUE(third.next(noWait));
}

TEST(LivePlatform, itsHotkeyClientListensOnTheDesktop)
{
    if (!desktopAvailable())
        GTEST_SKIP() << "needs the private desktop";
    LivePlatform platform;
    DependencyValues values;
    platform.install(values);
    auto client = values.get<HotkeyClient>();
    EXPECT_TRUE(client.isTrusted());
    EXPECT_TRUE(client.canPostEvents());
    EXPECT_EQ(client.tapState(), HotkeyTapState::notStarted);
    auto intents = client.intents();
    client.start({HotkeyBinding::optionSpaceToggle, 0.25, false, 0.35});
    EXPECT_EQ(client.tapState(), HotkeyTapState::active);
    Display* typist = XOpenDisplay(nullptr);
    ASSERT_NE(typist, nullptr);
    // The same full chord is struck twice because the binding toggles: the first round must begin
    // dictation and the second must end it. So press picks the expected intent, not whether keys
    // go down or up.
    for (bool press : {true, false}) {
        XTestFakeKeyEvent(typist, xLeftAlt, True, CurrentTime);
        XTestFakeKeyEvent(typist, xSpace, True, CurrentTime);
        XTestFakeKeyEvent(typist, xSpace, False, CurrentTime);
        XTestFakeKeyEvent(typist, xLeftAlt, False, CurrentTime);
        // Waits until the X server has handled all four key events, so none is still buffered here
        // when the wait for the intent starts.
        XSync(typist, False);
        EXPECT_EQ(nextIntent(intents), press ? HotkeyIntent::beginDictation : HotkeyIntent::endDictation);
    }
    XCloseDisplay(typist);
    client.stop();
    // A stopped listener is expected to read as failed, not to return to notStarted.
    EXPECT_EQ(client.tapState(), HotkeyTapState::failed);
}

// Every client reaches the platform's layers, and a platform ended with nothing left holding them
// lets the next one start afresh: nothing of the first survives as process-wide state.
TEST(LivePlatform, platformsEndCompletelyOneAfterTheOther)
{
    if (!desktopAvailable())
        GTEST_SKIP() << "needs the private desktop";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A fresh recorder for each round, so an issue in the second list can't be left over from
        // the first.
        IssueRecorder issues;
        {
            LivePlatform platform;
            DependencyValues values;
            platform.install(values);
            EXPECT_TRUE(values.get<HotkeyClient>().isTrusted());
            values.get<InsertionClient>().frontmostApp();
            EXPECT_EQ(values.get<SecureInputClient>().holderName(), std::nullopt);
            values.get<PasteboardClient>().copy("from the live platform");
            EXPECT_FALSE(values.get<CaptureClient>().supportedLocales().empty());
        }
        EXPECT_EQ(issues.issues(), std::vector<std::string>{});
    }
}

TEST(LivePlatform, aClientKeptPastThePlatformIsReported)
{
    IssueRecorder issues;
    // Declared outside the block so that the client outlives the platform, which the expected
    // reports depend on.
    std::optional<InsertionClient> kept;
    {
        LivePlatform platform;
        DependencyValues values;
        platform.install(values);
        kept = values.get<InsertionClient>();
    }
    // The engine holds the layers it was built on, so they outlive the platform with it.
    EXPECT_EQ(issues.issues(), (std::vector<std::string>{
                                   "LivePlatform: the insertion engine is still held after the platform ended",
                                   "LivePlatform: the pasteboard is still held after the platform ended",
                                   "LivePlatform: the synthetic input is still held after the platform ended",
                                   "LivePlatform: the workspace is still held after the platform ended",
                                   "LivePlatform: the accessibility layer is still held after the platform ended",
                               }));
}

// Without a platform the live context has no desktop of its own: every call says so.
TEST(LivePlatform, theRegistryAloneReachesNoDesktop)
{
    IssueRecorder issues;
    DependencyValues values;
    values.get<InsertionClient>().frontmostApp();
    values.get<HotkeyClient>().isTrusted();
    values.get<CaptureClient>().stop();
    values.get<SecureInputClient>().holderName();
    values.get<PasteboardClient>().copy("nowhere");
    // Whole vectors are compared, so the five calls must report in this order, once each, with
    // nothing else recorded.
    EXPECT_EQ(issues.issues(), (std::vector<std::string>{
                                   "Unimplemented: 'InsertionClient.frontmostApp'",
                                   "Unimplemented: 'HotkeyClient.isTrusted'",
                                   "Unimplemented: 'CaptureClient.stop'",
                                   "Unimplemented: 'SecureInputClient.holderName'",
                                   "Unimplemented: 'PasteboardClient.copy'",
                               }));
}

} // namespace
} // namespace orvane
