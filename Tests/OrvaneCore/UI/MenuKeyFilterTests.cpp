#include "Support/Offscreen.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"
#include "OrvaneCore/UI/Kit/MenuKeyFilter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

constexpr unsigned rightAltKey = 108; // X key code: evdev 100 + 8
constexpr unsigned leftAltKey = 64;

// Alt pressed and released on its own, as the desktop delivers a dictation on that key to the focused
// window: spontaneous events that carry the key's X code, the shortcut check first, as for real keys.
void loneAlt(QWidget* window, unsigned xKeyCode)
{
    for (const auto type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_Alt, Qt::AltModifier, xKeyCode, 0, 0);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(window, &event);
    }
}

// What reaches the window: Qt's menu bar watches the window for exactly these events.
struct KeysSeen : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto type = event->type();
        count += type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease;
        return false;
    }
};

TEST(MenuKeyFilter, TheDictationKeyAloneNeverReachesTheWindowsMenuBar)
{
    testing::offscreenApp();
    struct Case {
        const char* name;
        HotkeyBinding binding;
        unsigned pressed;
        bool reaches;
    } cases[] = {
        {"right Alt dictates, right Alt pressed", HotkeyBinding::rightOptionHold, rightAltKey, false},
        {"right Alt toggles", {HotkeyKeyCode::rightOption, HotkeyModifiers::none, HotkeyActivation::toggle},
         rightAltKey, false},
        {"right Alt dictates, left Alt pressed", HotkeyBinding::rightOptionHold, leftAltKey, true},
        {"left Alt dictates", {HotkeyKeyCode::leftOption, HotkeyModifiers::none, HotkeyActivation::hold}, leftAltKey,
         false},
        {"Alt+Space dictates", HotkeyBinding::optionSpaceToggle, leftAltKey, true},
        {"Ctrl+right Alt dictates", {HotkeyKeyCode::rightOption, HotkeyModifiers::control, HotkeyActivation::hold},
         rightAltKey, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::MenuKeyFilter::swallows(c.binding, c.pressed), !c.reaches) << c.name;
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("Orvane Dazav"))->addAction(QStringLiteral("Quit"));
        window.show();
        KeysSeen seen;
        window.installEventFilter(&seen);
        kit::MenuKeyFilter filter([&] { return c.binding; });
        qApp->installEventFilter(&filter);
        loneAlt(&window, c.pressed);
        qApp->removeEventFilter(&filter);
        EXPECT_EQ(seen.count, c.reaches ? 3 : 0) << c.name;
        EXPECT_EQ(window.menuBar()->activeAction(), nullptr) << c.name;
    }
}

} // namespace
} // namespace orvane
