#pragma once

#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QPushButton;

namespace orvane {

class KitText;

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
    QWidget* rejectionRow_;
    KitText* rejection_;
};

} // namespace orvane
