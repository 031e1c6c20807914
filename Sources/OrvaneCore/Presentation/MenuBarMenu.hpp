#pragma once

// The tray menu and its icon: the status line, the rows that fix a missing permission, the
// dictation item, the five newest dictations and the app's commands, from plain inputs.

#include "Base/Uuid.hpp"
#include "CaptureKit/CaptureAuthorization.hpp"
#include "HotkeyKit/HotkeyBinding.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "OrvaneCore/Models/Rgba.hpp"
#include "OrvaneCore/Models/ScreenGeometry.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct MenuBarMenu {
    MenuBarMenu() = delete;

    enum class Status { idle, listening, degraded };
    // The advisory's own values, so a row carries the step it came from unchanged.
    using SettingsPane = PermissionAdvisory::SettingsPane;
    using Remedy = PermissionAdvisory::Remedy;

    // One step that fixes a missing permission, in the order the advisory gives them.
    struct PermissionRow {
        SettingsPane pane = SettingsPane::microphone;
        std::string title = {};
        std::string actionTitle = {};
        Remedy remedy = Remedy::request;
        // What a blocked row shows instead of a button: what to do, since the status line already
        // carries the title.
        std::string remedyText = {};
        bool operator==(const PermissionRow&) const = default;
    };

    // The advisory's steps: at most one capture step (the microphone first, else speech recognition)
    // and the Accessibility step when it is not trusted.
    static std::vector<PermissionRow> permissionRows(const CaptureAuthorization& capture, bool accessibilityTrusted);

    struct Recent {
        Uuid id = {};
        std::string text = {};
    };

    struct Inputs {
        Status status = Status::idle;
        bool dictationActive = false; // listening, cleaning or inserting
        HotkeyBinding binding = HotkeyBinding::rightOptionHold;
        std::vector<PermissionRow> permissionRows = {};
        bool captureGranted = false; // microphone and speech recognition
        bool accessibilityTrusted = false;
        std::vector<Recent> records = {}; // newest first
        bool canCheckForUpdates = false;
        // The menu sits in the main window's own menu bar (a desktop without a tray), where an item that
        // opens that window would do nothing.
        bool inMainWindow = false;
    };

    enum class Command {
        none,
        startListening,
        stopListening,
        requestCapture,
        openSettingsPane,
        copyRecord,
        openMainWindow,
        replayOnboarding,
        setUpPermissions,
        checkForUpdates,
        sendFeedback,
        quit,
    };

    struct Item {
        enum class Kind { text, button, separator };
        Kind kind = Kind::separator;
        std::string title = {};
        bool enabled = false;
        bool dimmed = false; // secondary text style
        Command command = Command::none;
        std::optional<SettingsPane> pane = {};
        std::optional<Uuid> record = {};
        std::string shortcut = {}; // a portable key sequence such as "Ctrl+Q"
        bool operator==(const Item&) const = default;
    };

    static constexpr std::size_t recentLimit = 5;
    static constexpr std::size_t recentLabelLimit = 60;

    static std::vector<Item> items(const Inputs& inputs);
    static std::string statusLine(const Inputs& inputs);
    // "hold right Alt to dictate", "Ctrl+Alt+Space to dictate".
    static std::string hotkeyHint(const HotkeyBinding& binding);
    // One line, at most 60 characters: line feeds become spaces, longer texts end in "…".
    static std::string recentLabel(std::string_view text);
    static std::string accessibilityLabel(Status status);

    // The tray icon, drawn on an 18 × 18 canvas, y up, black on transparent, tinted by the view.
    struct IconShape {
        enum class Kind { glyph, circle, roundedRect };
        enum class Blend { fill, clear };
        Kind kind = Kind::glyph;
        Blend blend = Blend::fill;
        Rect rect = {};
        double amplitude = 0;    // glyph
        double cornerRadius = 0; // roundedRect
        bool operator==(const IconShape&) const = default;
    };
    static constexpr double iconSide = 18;
    static std::vector<IconShape> icon(Status status);
    // The icon's colours: the panel's colour cannot be known from the app's own appearance (a dark app on a
    // light panel is common), so the glyph is light with a dark outline round it, and reads on either.
    struct IconInk {
        Rgba fill;
        Rgba outline;
    };
    static constexpr IconInk iconInk{{0.961, 0.961, 0.969, 1}, {0.110, 0.110, 0.118, 1}};
    // The outline's width, in points of the 18-point canvas.
    static constexpr double iconOutline = 1.1;
};

} // namespace orvane
