#pragma once

// Small pieces the main window's pages share: colours of the theme, filled boxes, the bar chart
// and flat clickable rows. Colours are picked from the appearance at every paint.

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace orvane::pages {

class FlatButton;

using ColorRole = KitText::ColorRole;

ColorRole primary();
ColorRole secondary();
ColorRole tertiary();
ColorRole accent(double alpha = 1);
ColorRole fixed(Rgba rgba);

using kit::qs;

QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {});
QHBoxLayout* row(QWidget* owner, int spacing, QMargins margins = {});

// A themed icon (freedesktop name) drawn at a size, tinted when the theme has none.
QWidget* icon(std::string_view name, int size, ColorRole fallback = secondary());
// One of the few line symbols the pages draw themselves ("mic", "chart.bar", "waveform", "character.book.closed",
// "scissors", "textformat", "wand.and.sparkles", "note.text", "sparkles", "gearshape", "questionmark.circle",
// "trash", "square.and.pencil", "info.circle"), in the colour given.
QWidget* symbol(std::string_view name, int size, ColorRole tint = secondary());

// A small flat button showing one symbol; it says what it does to screen readers and in its tooltip.
FlatButton* symbolButton(std::string_view symbolName, const QString& name, int size = 13);

// Lets the card show through a scroll area.
void clearBackground(QWidget* scrollArea);

} // namespace orvane::pages
