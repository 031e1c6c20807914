#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace orvane {

// A key cap that can light up; lighting up springs in about a tenth of a second. The widget keeps room
// around the cap for its glow, so a lit chip never paints over its neighbours' space.
class KeyChip : public QWidget {
public:
    KeyChip(QString label, double size, bool lit, QWidget* parent = nullptr);

    void setLit(bool lit);
    bool isLit() const { return lit_; }
    // The cap's own rectangle inside the widget.
    QRectF capRect() const;
    QSize sizeHint() const override;
    double glowMargin() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    double size_;
    bool lit_;
    double litness_;
    QVariantAnimation animation_;
};

// Content on a rounded card in the card fill of the scheme, with a hairline drawn over the content. It adds
// no padding; with no content it draws nothing.
class CardBackground : public QWidget {
public:
    CardBackground(double radius, QWidget* parent);
    QVBoxLayout* contentLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void addContent(QWidget* content);

private:
    double radius_;
    QVBoxLayout* layout_;
    QWidget* hairline_;
};

// The kit's card behind grouped content: continuous corners of 18.
class CardSurface : public CardBackground {
public:
    explicit CardSurface(QWidget* content = nullptr, QWidget* parent = nullptr);
};

// Wraps a content widget in a card surface.
CardSurface* cardSurface(QWidget* content);

// A padded, tinted well (radius 14) around its content.
class InsetPanel : public QWidget {
public:
    InsetPanel(QWidget* content, double padding, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* layout_;
};

// Rows stacked without gaps on one card of radius 14; no rows, no card.
class RowList : public CardBackground {
public:
    explicit RowList(QWidget* parent = nullptr);
    void addRow(QWidget* row) { addContent(row); }
    int rowCount() const;
};

// An underlined row of text tabs bound to the caller's selection. Build it with make().
class SectionTabs : public QWidget {
public:
    template <class Tab>
    struct Binding {
        std::function<Tab()> get;
        std::function<void(const Tab&)> set;
    };

    template <class Tab>
    static SectionTabs* make(std::vector<std::pair<Tab, QString>> tabs, Binding<Tab> selection,
                             QWidget* parent = nullptr)
    {
        std::vector<QString> titles;
        for (const auto& entry : tabs)
            titles.push_back(entry.second);
        auto values = std::make_shared<std::vector<Tab>>();
        for (auto& entry : tabs)
            values->push_back(std::move(entry.first));
        return new SectionTabs(
            std::move(titles), [values, get = selection.get](int i) { return (*values)[static_cast<std::size_t>(i)] == get(); },
            [values, set = selection.set](int i) { set((*values)[static_cast<std::size_t>(i)]); }, parent);
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where tab i's label stack lies, its whole hit area.
    QRectF tabRect(int index) const;
    int count() const { return static_cast<int>(titles_.size()); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    SectionTabs(std::vector<QString> titles, std::function<bool(int)> isSelected, std::function<void(int)> select,
                QWidget* parent);

    std::vector<QString> titles_;
    std::function<bool(int)> isSelected_;
    std::function<void(int)> select_;
};

// A one-pixel line across its layout (down it when vertical), in the card border's colour unless given another.
class Divider : public QWidget {
public:
    using ColorRole = std::function<Rgba(ColorScheme)>;
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, ColorRole color = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorRole color_;
};

// The maker's mark, drawn to fill whatever square the widget is given.
class HalvickMark : public QWidget {
public:
    explicit HalvickMark(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace orvane
