#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"

#include <QColor>
#include <QWidget>

#include <string>
#include <vector>
#include <QImage>
#include <QString>

namespace orvane::testing {

// Pins the views' scheme for its life; the desktop's own comes back when it goes, however the test ends.
class PinnedAppearance {
public:
    explicit PinnedAppearance(ColorScheme scheme) { Appearance::setOverride(scheme); }
    ~PinnedAppearance() { Appearance::setOverride(std::nullopt); }
    PinnedAppearance(const PinnedAppearance&) = delete;
    PinnedAppearance& operator=(const PinnedAppearance&) = delete;
};

// The widgets of type W under root. The kit's widgets have no meta-object of their own, so findChildren<W>
// cannot see them and the type is checked by hand.
template <class W>
std::vector<W*> widgetsOf(QWidget* root)
{
    std::vector<W*> found;
    for (auto* widget : root->findChildren<QWidget*>())
        if (auto* w = dynamic_cast<W*>(widget)) found.push_back(w);
    return found;
}

// One application for the whole test program, on the offscreen platform unless another suite made it first,
// in the kit's style as the app is.
void offscreenApp();
// Lays out and renders a widget at its size, device pixel ratio 1.
QImage render(QWidget* widget);
// Saves a screenshot where a person can look at it, build/<dir>/artefacts/ui/<name>, and answers the path;
// ".png" is added when the name has no suffix. A failed save fails the test.
QString saveArtefact(const QImage& image, const QString& name);
// Opacity of a pixel, 0…255.
int alphaAt(const QImage& image, int x, int y);
// The window background the views sit on, per scheme.
QColor windowBase(ColorScheme scheme);
// Whether two colours agree within a tolerance per channel (0–255).
bool near(QColor a, QColor b, int tolerance = 3);
std::string describe(QColor c);
// The colour `over` at its opacity laid on the opaque `under`.
QColor over(const Rgba& over, QColor under);
// The strongest contrast ratio any pixel inside `area` has against `background`: text drawn there reads when
// it is 4.5 or more, and 1 means nothing is drawn there at all.
double strongestContrast(const QImage& image, const QRect& area, QColor background);
// Where a widget lies in the coordinates of an ancestor it was rendered with.
QRect areaIn(const QWidget* widget, const QWidget* ancestor);

} // namespace orvane::testing
