/*
 * Checks that a lone press of the dictation key leaves the menu bar asleep, while an Alt key that
 * is not the dictation key on its own still wakes it. Each case sends the same three key events to
 * a fresh window with the filter installed on the application, then looks for an active menu
 * action.
 */
#include "Offscreen.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"
#include "OrvaneCore/UI/Kit/MenuKeyFilter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace orvane {
namespace {

constexpr unsigned rightAltKey = 108; // X key code: evdev 100 + 8
// Left Alt by the same rule: evdev 56 + 8.
constexpr unsigned leftAltKey = 64;

// Alt pressed and released on its own, as a dictation on that key delivers it to the focused window.
void loneAlt(QWidget* window, unsigned xKeyCode)
{
    // Both Alt keys arrive as Qt::Key_Alt, so the native scan code is what tells left from right
    // here. The menu bar arms itself on the ShortcutOverride and wakes on the release, so the
    // sequence needs both.
    QKeyEvent check(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier, xKeyCode, 0, 0);
    QApplication::sendEvent(window, &check);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, xKeyCode, 0, 0);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, xKeyCode, 0, 0);
    QApplication::sendEvent(window, &release);
}

TEST(MenuKeyFilter, TheDictationKeyAloneNeverWakesTheMenuBar)
{
    testing::offscreenApp();
    struct Case {
        const char* name;
        HotkeyBinding binding;
        unsigned pressed;
        bool menuWakes;
    } cases[] = {
        {"right Alt dictates, right Alt pressed", HotkeyBinding::rightOptionHold, rightAltKey, false},
        {"right Alt toggles", {HotkeyKeyCode::rightOption, HotkeyModifiers::none, HotkeyActivation::toggle},
         rightAltKey, false},
        {"right Alt dictates, left Alt pressed", HotkeyBinding::rightOptionHold, leftAltKey, true},
        {"left Alt dictates", {HotkeyKeyCode::leftOption, HotkeyModifiers::none, HotkeyActivation::hold}, leftAltKey,
         false},
        {"Alt+Space dictates", HotkeyBinding::optionSpaceToggle, leftAltKey, true},
    };
    for (const auto& c : cases) {
        // A new window for each case, so a menu bar woken by one case cannot affect the next.
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("Orvane Dazav"))->addAction(QStringLiteral("Quit"));
        window.show();
        window.activateWindow();
        kit::MenuKeyFilter filter([&] { return c.binding; });
        qApp->installEventFilter(&filter);
        loneAlt(&window, c.pressed);
        qApp->removeEventFilter(&filter);
        EXPECT_EQ(window.menuBar()->activeAction() != nullptr, c.menuWakes) << c.name;
    }
}

} // namespace
} // namespace orvane
