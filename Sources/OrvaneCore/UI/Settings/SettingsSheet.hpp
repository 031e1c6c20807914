#pragma once

#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"
#include "OrvaneCore/UI/Settings/SettingsView.hpp"
#include "OrvaneCore/UI/Settings/SettingsStores.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QVBoxLayout;

namespace orvane {

class KitText;

// The sheet: a sidebar of five panes, the pane's title with a close button, and its content. It is 860 × 580
// where the window has room and shrinks with a smaller window down to its minimum; the pane scrolls.
class SettingsSheet : public QWidget {
public:
    static constexpr int width = 860;
    static constexpr int height = 580;
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 360;
    static constexpr double cornerRadius = 18;
    static constexpr double shadowRadius = 40;
    static constexpr double shadowOffsetDown = 16;
    static constexpr double shadowOpacity = 0.28;
    static constexpr double veilOpacity = 0.28;

    SettingsSheet(SettingsStore settings, HistoryStore history, std::function<void()> onClose,
                  QWidget* parent = nullptr);
    SettingsSheetPane::Pane pane() const { return pane_; }
    void select(SettingsSheetPane::Pane pane);
    QWidget* sidebarRow(SettingsSheetPane::Pane pane) const;
    QWidget* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    SettingsView view_;
    std::function<void()> onClose_;
    SettingsSheetPane::Pane pane_ = SettingsSheetPane::Pane::general;
    QWidget* sidebar_;
    QVBoxLayout* sidebarLayout_;
    KitText* title_;
    QWidget* close_;
    QVBoxLayout* contentLayout_;
    std::vector<std::pair<SettingsSheetPane::Pane, QWidget*>> rows_;
};

} // namespace orvane
