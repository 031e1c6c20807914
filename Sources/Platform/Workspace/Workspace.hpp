#pragma once

// The desktop as the insertion module sees it: which app is in front, bringing one forward, and
// synthetic key chords. The Linux implementation reads EWMH properties and desktop entries;
// FakeWorkspace records what it was asked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// A running app with a window, as the desktop describes it.
struct WorkspaceApp {
    // Desktop-entry id without ".desktop", when the window could be matched to an entry.
    std::optional<std::string> desktopID;
    // The entry's Name, else the window's class.
    std::optional<std::string> name;
    std::int32_t processID = 0;
    // The entry's Categories, as written.
    std::vector<std::string> categories;
    // WM_CLASS: instance and class.
    std::string wmInstance;
    std::string wmClass;

    bool operator==(const WorkspaceApp&) const = default;
};

class Workspace {
public:
    virtual ~Workspace() = default;

    // The app owning the active window; nothing when no window is active.
    virtual std::optional<WorkspaceApp> frontmostApp() = 0;
    virtual std::optional<std::int32_t> frontmostProcessID() = 0;
    // Whether a process with that id runs and has a window that could be brought forward.
    virtual bool hasWindow(std::int32_t processID) = 0;
    // Asks the window manager to activate that app's window; false when it has none.
    virtual bool activate(std::int32_t processID) = 0;
};

enum class KeyChord {
    paste,         // Control+V
    terminalPaste, // Shift+Insert, which pastes the primary selection
    returnKey,
};

// Synthetic keyboard input into whatever window has the focus.
class SyntheticInput {
public:
    virtual ~SyntheticInput() = default;

    // Whether events can be posted at all (an X display with XTest).
    virtual bool isAvailable() = 0;
    // Presses and releases the chord; false when the events could not be made.
    virtual bool post(KeyChord chord) = 0;
    // Types one character; false when no key can produce it.
    virtual bool typeCharacter(char32_t character) = 0;
};

} // namespace orvane
