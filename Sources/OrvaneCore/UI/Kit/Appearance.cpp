/*
 * Keeps the light or dark scheme in one shared object, fed by the desktop portal over the session
 * bus. The first use creates the object, which subscribes to changes and then reads the present
 * value. An override hides the desktop's value but does not stop it from being tracked. Both ways
 * of changing the scheme compare the effective value before and after, and repaint only if it
 * differs.
 */
#include "OrvaneCore/UI/Kit/Appearance.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QWidget>

namespace orvane {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal nests the value in one or two variants, depending on its version and the method.
std::optional<unsigned> unwrapped(QVariant value)
{
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const unsigned number = value.toUInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<unsigned> readPortal(const QString& method)
{
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, method);
    call << appearanceGroup << colorSchemeKey;
    // Blocks the calling thread for up to 500 ms. The constructor may call this twice, so a portal
    // that does not answer can hold up the first use for about a second.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().first());
}

} // namespace

ColorScheme Appearance::fromPortalValue(unsigned value) { return value == 1 ? ColorScheme::dark : ColorScheme::light; }

Appearance& Appearance::shared()
{
    static Appearance* appearance = new Appearance; // lives as long as the application
    return *appearance;
}

Appearance::Appearance()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribes before reading, so a change that happens between the two steps is not lost. The
    // slot is looked up by its text signature at run time, so renaming settingChanged or changing
    // its parameter breaks the connection without a compile error.
    bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    // ReadOne is the current method; older portals only have Read.
    auto value = readPortal(QStringLiteral("ReadOne"));
    if (!value)
        value = readPortal(QStringLiteral("Read"));
    if (value)
        desktop_ = fromPortalValue(*value);
}

ColorScheme Appearance::current()
{
    Appearance& a = shared();
    return a.override_.value_or(a.desktop_);
}

// Setting dark while the desktop is already dark changes nothing visible, so there is no repaint
// and no signal. The same holds for removing an override that agrees with the desktop.
void Appearance::setOverride(std::optional<ColorScheme> scheme)
{
    Appearance& a = shared();
    const ColorScheme before = current();
    a.override_ = scheme;
    if (current() != before)
        a.apply(current());
}

void Appearance::settingChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 3 || arguments[0].toString() != appearanceGroup || arguments[1].toString() != colorSchemeKey)
        return;
    const auto number = unwrapped(arguments[2]);
    const ColorScheme before = current();
    // Stored even while an override is in force, so that removing the override shows the latest
    // setting. A value that cannot be read counts as 0, which is light.
    desktop_ = fromPortalValue(number.value_or(0));
    if (current() != before)
        apply(current());
}

void Appearance::apply(ColorScheme scheme)
{
    // findChildren goes through all levels but leaves out the window itself, hence the second
    // loop. update() queues a paint instead of painting at once, so listeners to changed run
    // before the new colours appear.
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QWidget* w : window->findChildren<QWidget*>())
            w->update();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->update();
    emit changed(scheme);
}

} // namespace orvane
