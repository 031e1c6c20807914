/*
 * Answers the workspace questions and sends synthetic keys on X11. X11Workspace finds windows
 * through root-window properties, ties them to processes by _NET_WM_PID and to desktop entries by
 * application id or class. X11SyntheticInput presses keys with XTest and lends unused keycodes to
 * characters the layout does not offer directly. Each of the two has its own connection, opened at
 * first use; connection() and borrowKeycode expect mutex_ to be held.
 */
#include "Platform/Workspace/X11Workspace.hpp"

#include "Base/AppIdentifier.hpp"
#include "Platform/Workspace/DesktopEntries.hpp"
#include "Platform/X11/X11Properties.hpp"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <fstream>
#include <signal.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace orvane {

namespace {

constexpr std::string_view ownDesktopID = appIdentifier;
constexpr std::string_view ownName = "Orvane Dazav";

// A zombie still answers kill(0) but will never draw a window again.
bool processRuns(std::int32_t processID)
{
    // kill gives 0 and negative ids a meaning of their own, as process groups, so they are ruled
    // out first.
    if (processID <= 0)
        return false;
    if (kill(processID, 0) != 0 && errno != EPERM)
        return false;
    std::ifstream stat("/proc/" + std::to_string(processID) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The command name stands in parentheses and may itself hold spaces and parentheses, so the
    // last one counts: in "412 (my (app)) S 1" the state "S" is two characters after it. A process
    // whose state can't be read counts as running.
    auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return true;
    char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

std::optional<Window> activeWindow(const x11::Connection& x)
{
    return x11::windowProperty(x, x.root(), "_NET_ACTIVE_WINDOW");
}

std::optional<std::int32_t> processOf(const x11::Connection& x, Window window)
{
    auto pid = x11::cardinalProperty(x, window, "_NET_WM_PID");
    if (!pid || *pid == 0)
        return std::nullopt;
    return static_cast<std::int32_t>(*pid);
}

// The top window of that process, searching from the top of the stacking order.
std::optional<Window> windowOf(const x11::Connection& x, std::int32_t processID)
{
    auto windows = x11::windowListProperty(x, x.root(), "_NET_CLIENT_LIST_STACKING");
    if (windows.empty())
        windows = x11::windowListProperty(x, x.root(), "_NET_CLIENT_LIST");
    // The stacking list runs from bottom to top, so the reverse walk meets the top window first;
    // in the fallback list, which is in mapping order, it meets the newest. A window without a
    // process id matches none.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (processOf(x, *it) == processID)
            return *it;
    return std::nullopt;
}

WorkspaceApp describe(const x11::Connection& x, Window window, std::int32_t processID)
{
    // The entry is sought by our own process id, then by the application id set on the window,
    // then by class. A processID of 0 stands for unknown. With no entry but the class "Foo",
    // desktopID and name both become "Foo"; without a class they stay empty.
    WorkspaceApp app;
    app.processID = processID;
    if (auto hint = x11::classHint(x, window)) {
        app.wmInstance = hint->instance;
        app.wmClass = hint->className;
    }
    std::optional<desktop::DesktopEntry> entry;
    // Our own windows are ours whatever their class says.
    if (processID == getpid())
        entry = desktop::entryWithID(std::string(ownDesktopID))
                    .value_or(desktop::DesktopEntry{std::string(ownDesktopID), std::string(ownName), {}});
    for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        if (entry)
            break;
        if (auto id = x11::textProperty(x, window, property)) {
            // An id with no installed entry is passed over, so the next property or the class can
            // still match.
            entry = desktop::entryWithID(*id);
            if (entry)
                break;
        }
    }
    if (!entry)
        entry = desktop::entryForWindowClass(app.wmInstance, app.wmClass);
    if (entry) {
        app.desktopID = entry->id;
        app.name = entry->name.empty() ? std::nullopt : std::optional(entry->name);
        app.categories = entry->categories;
    } else if (!app.wmClass.empty()) {
        app.desktopID = app.wmClass;
    }
    if (!app.name && !app.wmClass.empty())
        app.name = app.wmClass;
    return app;
}

} // namespace

X11Workspace::X11Workspace() = default;
X11Workspace::~X11Workspace() = default;

x11::Connection* X11Workspace::connection()
{
    // A connection whose server went away is dropped; the next use tries a fresh one.
    if (connection_ && connection_->lost())
        connection_.reset();
    if (!connection_)
        connection_ = x11::Connection::open();
    return connection_.get();
}

std::optional<WorkspaceApp> X11Workspace::frontmostApp()
{
    std::lock_guard lock(mutex_);
    auto* x = connection();
    if (!x)
        return std::nullopt;
    auto window = activeWindow(*x);
    if (!window)
        return std::nullopt;
    auto pid = processOf(*x, *window);
    // A window without a process id is still described, with 0, whereas frontmostProcessID answers
    // nothing for it.
    return describe(*x, *window, pid.value_or(0));
}

std::optional<std::int32_t> X11Workspace::frontmostProcessID()
{
    std::lock_guard lock(mutex_);
    auto* x = connection();
    if (!x)
        return std::nullopt;
    auto window = activeWindow(*x);
    if (!window)
        return std::nullopt;
    return processOf(*x, *window);
}

bool X11Workspace::hasWindow(std::int32_t processID)
{
    if (!processRuns(processID))
        return false;
    std::lock_guard lock(mutex_);
    auto* x = connection();
    return x && windowOf(*x, processID);
}

bool X11Workspace::activate(std::int32_t processID)
{
    std::lock_guard lock(mutex_);
    auto* x = connection();
    if (!x)
        return false;
    auto window = windowOf(*x, processID);
    if (!window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = x->atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    // Source 2 (a pager) asks on the user's behalf, which focus-stealing prevention lets through.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(activeWindow(*x).value_or(None));
    x11::ErrorTrap trap(x->display());
    // EWMH wants this request sent to the root window with both substructure masks, which is how
    // the window manager receives it.
    XSendEvent(x->display(), x->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x->display());
    // True means the request went out without an error, not that the window is in front: the
    // window manager decides, and the frontmost queries show the outcome.
    return !trap.failed();
}

X11SyntheticInput::X11SyntheticInput() = default;
X11SyntheticInput::~X11SyntheticInput()
{
    if (!connection_ || connection_->lost() || borrowed_.empty())
        return;
    Display* display = connection_->display();
    x11::ErrorTrap trap(display);
    // These keycodes were empty before they were lent, so clearing them restores the layout. It
    // has to happen here, while connection_ is still open.
    for (const auto& [symbol, code] : borrowed_) {
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display, code, 2, none, 1);
    }
    XSync(display, False);
}

// Lends a keycode that no key of the layout uses to a symbol. Borrowed keycodes keep their symbol
// until they are lent again, round robin: a client reads the key event after the mapping it was
// typed with, and giving the keycode back at once would make it read nothing.
KeyCode X11SyntheticInput::borrowKeycode(unsigned long symbol)
{
    if (auto it = borrowed_.find(symbol); it != borrowed_.end())
        return it->second;
    Display* display = connection_->display();
    if (!sparesKnown_) {
        sparesKnown_ = true;
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(display, &minCode, &maxCode);
        KeySym* map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        if (!map)
            return 0;
        // A keycode is spare when all its columns are NoSymbol. The map is one flat array: with
        // minCode 8 and perCode 7, code 10 starts at index 14.
        for (int code = maxCode; code >= minCode; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
            if (empty)
                spares_.push_back(KeyCode(code));
        }
        XFree(map);
    }
    if (spares_.empty())
        return 0;
    KeyCode code = spares_[nextSpare_++ % spares_.size()];
    // With three spares, the fourth new symbol takes the first keycode again. Its former symbol
    // must be forgotten, or a later lookup would return a keycode that now types something else.
    std::erase_if(borrowed_, [&](const auto& entry) { return entry.second == code; });
    // The symbol fills both the plain and the Shift column, so a held Shift does not change it.
    KeySym both[2] = {symbol, symbol};
    XChangeKeyboardMapping(display, code, 2, both, 1);
    XSync(display, False);
    borrowed_[symbol] = code;
    return code;
}

x11::Connection* X11SyntheticInput::connection()
{
    // Keycodes lent on a server that went away mean nothing on the next one.
    if (connection_ && connection_->lost()) {
        connection_.reset();
        checked_ = false;
        sparesKnown_ = false;
        spares_.clear();
        nextSpare_ = 0;
        borrowed_.clear();
    }
    if (!connection_)
        connection_ = x11::Connection::open();
    if (connection_ && !checked_) {
        int event = 0, error = 0, major = 0, minor = 0;
        std::lock_guard extensions(x11::extensionLock());
        hasXTest_ = XTestQueryExtension(connection_->display(), &event, &error, &major, &minor);
        checked_ = true;
    }
    // After a failed reopen hasXTest_ may still hold the earlier answer, but the pointer is then
    // null, so the caller gets null either way.
    return hasXTest_ ? connection_.get() : nullptr;
}

bool X11SyntheticInput::isAvailable()
{
    std::lock_guard lock(mutex_);
    return connection() != nullptr;
}

namespace {

// Presses in order and releases in reverse: Control down, v down, v up, Control up. The events are
// only queued, so the caller has to flush.
bool pressAll(Display* display, const std::vector<KeyCode>& keys)
{
    std::lock_guard extensions(x11::extensionLock());
    for (KeyCode key : keys)
        if (!XTestFakeKeyEvent(display, key, True, CurrentTime))
            return false;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        if (!XTestFakeKeyEvent(display, *it, False, CurrentTime))
            return false;
    return true;
}

} // namespace

bool X11SyntheticInput::post(KeyChord chord)
{
    std::lock_guard lock(mutex_);
    auto* x = connection();
    if (!x)
        return false;
    Display* display = x->display();
    std::vector<KeySym> symbols;
    switch (chord) {
    case KeyChord::paste:
        symbols = {XK_Control_L, XK_v};
        break;
    case KeyChord::terminalPaste:
        symbols = {XK_Shift_L, XK_Insert};
        break;
    case KeyChord::returnKey:
        symbols = {XK_Return};
        break;
    }
    std::vector<KeyCode> keys;
    for (KeySym symbol : symbols) {
        // All keycodes are looked up before the first press, so a symbol missing from the layout
        // sends no part of the chord.
        KeyCode key = XKeysymToKeycode(display, symbol);
        if (key == 0)
            return false;
        keys.push_back(key);
    }
    x11::ErrorTrap trap(display);
    bool posted = pressAll(display, keys);
    XFlush(display);
    return posted && !trap.failed();
}

bool X11SyntheticInput::typeCharacter(char32_t character)
{
    // post takes mutex_ itself, so line breaks are handed over before the lock is taken here.
    if (character == U'\n' || character == U'\r')
        return post(KeyChord::returnKey);
    std::lock_guard lock(mutex_);
    auto* x = connection();
    if (!x)
        return false;
    Display* display = x->display();
    // Printable Latin-1 characters are their own keysym ("é" is 0xE9); those beyond carry the
    // Unicode flag, so "€", U+20AC, becomes 0x010020AC.
    KeySym symbol = character < 0x100 ? KeySym(character) : KeySym(0x01000000 | character);
    KeyCode key = XKeysymToKeycode(display, symbol);
    x11::ErrorTrap trap(display);
    bool posted = false;
    // The key found may have the symbol only behind another modifier, so the plain and Shift
    // levels are checked in turn; when neither gives it, a spare keycode is lent.
    if (key != 0 && XkbKeycodeToKeysym(display, key, 0, 0) == symbol) {
        posted = pressAll(display, {key});
    } else if (key != 0 && XkbKeycodeToKeysym(display, key, 0, 1) == symbol) {
        posted = pressAll(display, {XKeysymToKeycode(display, XK_Shift_L), key});
    } else if (KeyCode spare = borrowKeycode(symbol)) {
        posted = pressAll(display, {spare});
    }
    XFlush(display);
    return posted && !trap.failed();
}

} // namespace orvane
