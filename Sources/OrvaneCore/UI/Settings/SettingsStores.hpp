#pragma once

// The settings contents, the sheet that hosts five of them, the shortcut card and the key
// recorder: thin widgets over the settings presenters that send the settings store's actions.

#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class KitText;

using SettingsStore = StoreOf<SettingsFeature::State, SettingsFeature::Action>;
using HistoryStore = StoreOf<HistoryFeature::State, HistoryFeature::Action>;

// Records a custom dictation key into the binding its caller gives. It listens to the key events of
// its own window only, and only while recording; the global key listener is left alone.
class HotkeyRecorderView : public QWidget {
public:
    HotkeyRecorderView(std::function<HotkeyBinding()> binding, std::function<void(HotkeyBinding)> write,
                       bool startsRecording, QWidget* parent = nullptr);
    ~HotkeyRecorderView() override;

    void startRecording();
    void stopRecording();
    void toggleRecording();
    bool isRecording() const { return recorder_.isRecording(); }
    QPushButton* keyButton() const { return button_; }
    void refresh();

    // The recorder's event from a toolkit key event; nothing for keys with no portable code.
    static std::optional<HotkeyRecorder::KeyEvent> keyEvent(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    std::function<HotkeyBinding()> binding_;
    std::function<void(HotkeyBinding)> write_;
    bool startsRecording_;
    HotkeyRecorder recorder_;
    QObject* monitored_ = nullptr;
    QPushButton* button_;
    KitText* hint_;
    KitText* rejection_;
};

// The content builders over the settings and history stores. Each content redraws itself when
// what it shows changes.
class SettingsView {
public:
    SettingsView(SettingsStore store, HistoryStore history) : store_(std::move(store)), history_(std::move(history)) {}

    QWidget* generalTab() const;
    QWidget* dictationTab() const;
    QWidget* dictionaryTab() const;
    QWidget* historyTab() const;
    QWidget* aboutTab() const;
    QWidget* intelligenceTab() const;

private:
    SettingsStore store_;
    HistoryStore history_;
};

// Chooses the dictation key: presets or a recorded key, hold or toggle, and the double-tap lock.
class ShortcutCard : public QWidget {
public:
    explicit ShortcutCard(SettingsStore store, QWidget* parent = nullptr);
    HotkeyRecorderView* recorder() const { return recorder_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    SettingsStore store_;
    bool customChosen_ = false;
    QVBoxLayout* layout_;
    HotkeyRecorderView* recorder_ = nullptr;
    Subscription subscription_;
};

// The sheet: a sidebar of five panes, the pane's title with a close button, and its content.
class SettingsSheet : public QWidget {
public:
    static constexpr int width = 860;
    static constexpr int height = 580;
    static constexpr double cornerRadius = 18;
    static constexpr double shadowRadius = 40;
    static constexpr double shadowOffsetDown = 16;
    static constexpr double shadowOpacity = 0.28;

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
