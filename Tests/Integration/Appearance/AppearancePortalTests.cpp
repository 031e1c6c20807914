// The appearance follows the desktop's colour scheme through the real freedesktop portal: read at start,
// followed on change; the kit's style puts the application's palette on each change.

#include "Support/Eventually.hpp"
#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane {

namespace {

bool eventually(const std::function<bool()>& condition)
{
    return testing::eventually(condition, std::chrono::seconds(5),
                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

// Counts its repaints, to see that a change of the scheme redraws open windows.
class Canvas : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The desktop's own settings, as its control panel sets them; the private desktop's portal serves them.
bool setDesktopScheme(const char* value)
{
    const std::string command = std::string("gsettings set org.gnome.desktop.interface color-scheme ") + value;
    return std::system(command.c_str()) == 0;
}

TEST(AppearancePortal, ReadsTheDesktopsSchemeThroughThePortalAndFollowsItsChanges)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !std::getenv("DISPLAY") || !std::getenv("ORVANE_PRIVATE_DESKTOP"))
        GTEST_SKIP() << "needs the private desktop";
    ASSERT_TRUE(setDesktopScheme("prefer-dark"));
    struct Restore {
        ~Restore() { setDesktopScheme("default"); }
    } restore;
    static int argc = 1;
    static char name[] = "AppearancePortalTests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    ASSERT_TRUE(eventually([] { return Appearance::current() == ColorScheme::dark; }));
    kit::installStyle();
    const auto windowColour = [](ColorScheme scheme) { return kit::color(ControlLooks::palette(scheme).window); };
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(ColorScheme::dark));

    Canvas canvas;
    canvas.resize(40, 40);
    canvas.show();
    ASSERT_TRUE(eventually([&] { return canvas.paints > 0; }));
    const int before = canvas.paints;
    ASSERT_TRUE(setDesktopScheme("prefer-light"));
    ASSERT_TRUE(eventually([] { return Appearance::current() == ColorScheme::light; }));
    EXPECT_TRUE(eventually([&] { return canvas.paints > before; }));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(ColorScheme::light));

    ASSERT_TRUE(setDesktopScheme("prefer-dark"));
    ASSERT_TRUE(eventually([] { return Appearance::current() == ColorScheme::dark; }));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(ColorScheme::dark));
    // A pinned scheme wins until it is lifted.
    Appearance::setOverride(ColorScheme::light);
    EXPECT_EQ(Appearance::current(), ColorScheme::light);
    Appearance::setOverride(std::nullopt);
    EXPECT_EQ(Appearance::current(), ColorScheme::dark);
    // No preference reads as light; settings of other keys change nothing.
    ASSERT_TRUE(setDesktopScheme("default"));
    ASSERT_TRUE(eventually([] { return Appearance::current() == ColorScheme::light; }));
    ASSERT_EQ(std::system("gsettings set org.gnome.desktop.interface font-name 'Cantarell 12'"), 0);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Appearance::current(), ColorScheme::light);
}

} // namespace
} // namespace orvane

