#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QColor>

#include <string>
#include <QImage>
#include <QString>

class QWidget;

namespace orvane::testing {

// The application, made once on the offscreen platform.
void offscreenApp();
// Lays out and renders a widget at its size, device pixel ratio 1.
QImage render(QWidget* widget);
// Saves an image under the build's artefact folder and answers the path.
QString saveArtefact(const QImage& image, const QString& name);
// The window background the views sit on, per scheme.
QColor windowBase(ColorScheme scheme);
// Whether two colours agree within a tolerance per channel (0–255).
bool near(QColor a, QColor b, int tolerance = 3);
std::string describe(QColor c);
// The colour `over` at its opacity laid on the opaque `under`.
QColor over(const Rgba& over, QColor under);

} // namespace orvane::testing
