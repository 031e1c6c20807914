// The appearance follows the freedesktop portal's colour scheme: read at start, followed on change, and
// light when the portal has no answer; the kit's style puts the application's palette on each change.

#include "../../Eventually.hpp"
#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace orvane {

// The portal's settings interface with one value, as desktops serve it.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortalSettings(QDBusConnection bus) : bus_(bus) {}
    std::atomic<unsigned> scheme = 1;

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        if (group == "org.freedesktop.appearance" && key == "color-scheme")
            return QDBusVariant(QVariant::fromValue(scheme.load()));
        return QDBusVariant(QVariant::fromValue(0u));
    }

public:
    void change(unsigned value)
    {
        scheme = value;
        auto signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                                 "SettingChanged");
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        bus_.send(signal);
    }

private:
    QDBusConnection bus_;
};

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

TEST(AppearancePortal, ReadsTheSchemeAndFollowsItsChanges)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the private desktop";
    static int argc = 1;
    static char name[] = "AppearancePortalTests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    // The portal is another process on the bus: its own connection, answering from its own thread while the
    // app's first read blocks.
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
    ASSERT_TRUE(bus.isConnected());
    QThread thread;
    FakePortalSettings portal(bus);
    portal.moveToThread(&thread);
    thread.start();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));
    struct Stop {
        QThread& t;
        ~Stop()
        {
            t.quit();
            t.wait();
        }
    } stop{thread};

    EXPECT_EQ(Appearance::current(), ColorScheme::dark);
    kit::installStyle();
    const auto windowColour = [](ColorScheme scheme) { return kit::color(ControlLooks::palette(scheme).window); };
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(ColorScheme::dark));

    Canvas canvas;
    canvas.resize(40, 40);
    canvas.show();
    ASSERT_TRUE(eventually([&] { return canvas.paints > 0; }));
    const int before = canvas.paints;
    portal.change(2);
    ASSERT_TRUE(eventually([] { return Appearance::current() == ColorScheme::light; }));
    EXPECT_TRUE(eventually([&] { return canvas.paints > before; }));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(ColorScheme::light));

    portal.change(1);
    ASSERT_TRUE(eventually([] { return Appearance::current() == ColorScheme::dark; }));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(ColorScheme::dark));
    // A pinned scheme wins until it is lifted.
    Appearance::setOverride(ColorScheme::light);
    EXPECT_EQ(Appearance::current(), ColorScheme::light);
    Appearance::setOverride(std::nullopt);
    EXPECT_EQ(Appearance::current(), ColorScheme::dark);
    // Settings of other keys change nothing.
    auto other = QDBusMessage::createSignal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                            "SettingChanged");
    other << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("accent-color")
          << QVariant::fromValue(QDBusVariant(QVariant::fromValue(0u)));
    bus.send(other);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Appearance::current(), ColorScheme::dark);
}

} // namespace
} // namespace orvane

#include "AppearancePortalTests.moc"
