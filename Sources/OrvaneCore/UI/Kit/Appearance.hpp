#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QObject>

#include <optional>

class QDBusMessage;

namespace orvane {

// Light or dark, as the desktop's appearance setting (the freedesktop portal's "color-scheme") says; light
// when none is set or no portal answers. Views ask at every paint; a change of the setting repaints every
// window at once.
class Appearance : public QObject {
    Q_OBJECT
public:
    static ColorScheme current();
    // Pins the scheme (screenshots, tests); nothing to follow the desktop again.
    static void setOverride(std::optional<ColorScheme> scheme);
    // The portal's value: 1 prefers dark; 0 (no preference) and 2 (prefers light) are light.
    static ColorScheme fromPortalValue(unsigned value);

    static Appearance& shared();

signals:
    void changed(orvane::ColorScheme scheme);

public slots:
    // The portal's SettingChanged signal (namespace, key, value).
    void settingChanged(const QDBusMessage& message);

private:
    Appearance();
    void apply(ColorScheme scheme);

    ColorScheme desktop_ = ColorScheme::light;
    std::optional<ColorScheme> override_;
};

} // namespace orvane
