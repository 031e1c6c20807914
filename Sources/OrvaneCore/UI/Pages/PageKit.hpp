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

using ColorRole = KitText::ColorRole;

ColorRole primary();
ColorRole secondary();
ColorRole tertiary();
ColorRole accent(double alpha = 1);
ColorRole fixed(Rgba rgba);

using kit::qs;

QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {});
QHBoxLayout* row(QWidget* owner, int spacing, QMargins margins = {});

// A widget painted as a rounded box in a fill (and an optional border) chosen per scheme.
class FilledBox : public QWidget {
public:
    FilledBox(ColorRole fill, double radius, ColorRole border = {}, QWidget* parent = nullptr);
    void setFill(ColorRole fill);
    void setGradient(Rgba from, Rgba to);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorRole fill_;
    ColorRole border_;
    double radius_;
    bool gradient_ = false;
    Rgba from_, to_;
};

// A flat button that holds its own layout of labels; the whole rectangle takes clicks. It draws a rounded
// background while selected (or hovered, when asked) and takes keyboard focus with a focus ring.
class FlatButton : public QAbstractButton {
public:
    FlatButton(QString accessibleName, double radius = 9, QWidget* parent = nullptr);
    QBoxLayout* contentLayout() const { return layout_; }
    void setSelectedFill(ColorRole fill) { selected_ = std::move(fill); update(); }
    void setHoverFill(ColorRole fill) { hover_ = std::move(fill); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QBoxLayout* layout_;
    ColorRole selected_;
    ColorRole hover_;
    double radius_;
    bool hovering_ = false;
};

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

// Bars aligned to the bottom, sharing the width; each with a tooltip.
class BarChart : public QWidget {
public:
    BarChart(std::vector<ChartBar> bars, double height, double spacing, bool tooltips, QWidget* parent = nullptr);
    const std::vector<ChartBar>& bars() const { return bars_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;

private:
    int barAt(QPoint point) const;
    std::vector<ChartBar> bars_;
    double height_;
    double spacing_;
    bool tooltips_;
};

// A page that builds its content anew from the root state whenever asked.
class LivePage : public QWidget {
public:
    explicit LivePage(std::function<QWidget*()> build, QWidget* parent = nullptr);
    void refresh();
    void setBuild(std::function<QWidget*()> build)
    {
        build_ = std::move(build);
        refresh();
    }
    QWidget* content() const { return content_; }

private:
    std::function<QWidget*()> build_;
    QWidget* content_ = nullptr;
};

} // namespace orvane::pages
