// Proves the private desktop that the integration tests run in: a display, the accessibility bus and the audio server.
#include <gtest/gtest.h>

#include <atspi/atspi.h>
#include <pulse/error.h>
#include <pulse/simple.h>
// Xlib defines macros such as Bool and None that break GoogleTest's headers, so it comes last.
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace {

TEST(PrivateDesktop, DisplayIsReachable) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    ASSERT_NE(display, nullptr);
    int opcode = 0, event = 0, error = 0;
    EXPECT_TRUE(XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error));
    EXPECT_TRUE(XQueryExtension(display.get(), "XTEST", &opcode, &event, &error));
}

TEST(PrivateDesktop, AccessibilityBusAnswers) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    ASSERT_EQ(atspi_init(), 0);
    AtspiAccessible* desktop = atspi_get_desktop(0);
    ASSERT_NE(desktop, nullptr);
    GError* error = nullptr;
    gchar* role = atspi_accessible_get_role_name(desktop, &error);
    EXPECT_EQ(error, nullptr);
    ASSERT_NE(role, nullptr);
    EXPECT_STREQ(role, "desktop frame");
    g_free(role);
    g_object_unref(desktop);
}

TEST(PrivateDesktop, AudioServerRecordsFromThePipeSource) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr);
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "orvane-smoke", PA_STREAM_RECORD, "orvane_test_mic", "smoke", &spec,
                                      nullptr, nullptr, &error);
    ASSERT_NE(stream, nullptr) << pa_strerror(error);
    pa_simple_free(stream);
}

}  // namespace
