/*
 * Shows a row of text tabs whose selection lives with the caller. make() is a template over the
 * caller's tab type, while the widget itself knows just titles and indices: two closures turn an
 * index into a tab value, one to compare it with the current selection and one to set it.
 */
#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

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
        // Both closures share this one list, so it lives as long as either does, and its order
        // matches the titles index for index.
        auto values = std::make_shared<std::vector<Tab>>();
        for (auto& entry : tabs)
            values->push_back(std::move(entry.first));
        // The index is used unchecked, so it must lie from 0 to count() - 1; Tab needs an
        // operator==.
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

} // namespace orvane
