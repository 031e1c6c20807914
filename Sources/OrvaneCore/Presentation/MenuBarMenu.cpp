#include "OrvaneCore/Presentation/MenuBarMenu.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"

#include <algorithm>

namespace orvane {

namespace {

std::optional<MenuBarMenu::PermissionRow> captureRow(MenuBarMenu::SettingsPane pane, const std::string& name,
                                                      CaptureAuthorization::Status status)
{
    using Status = CaptureAuthorization::Status;
    switch (status) {
    case Status::granted: return std::nullopt;
    case Status::undetermined:
        return MenuBarMenu::PermissionRow{pane, name + " access hasn\u2019t been asked for yet", "Allow " + name,
                                          MenuBarMenu::Remedy::request};
    case Status::denied:
        return MenuBarMenu::PermissionRow{pane, name + " access is off", "Open " + name + " Settings",
                                          MenuBarMenu::Remedy::openSettings};
    case Status::restricted:
        // Nothing in the desktop's settings helps: the row under the status line says what does.
        return MenuBarMenu::PermissionRow{pane, name + " access is blocked on this computer",
                                          pane == MenuBarMenu::SettingsPane::microphone
                                              ? "No sound server is running \u2014 start PulseAudio or PipeWire"
                                              : "No speech model is installed \u2014 install pocketsphinx-en-us",
                                          MenuBarMenu::Remedy::blocked};
    }
    return std::nullopt;
}

} // namespace

std::vector<MenuBarMenu::PermissionRow> MenuBarMenu::permissionRows(const CaptureAuthorization& capture,
                                                                    bool accessibilityTrusted)
{
    std::vector<PermissionRow> rows;
    if (auto mic = captureRow(SettingsPane::microphone, "Microphone", capture.microphone)) {
        rows.push_back(*mic);
    } else if (auto speech = captureRow(SettingsPane::speechRecognition, "Speech Recognition", capture.speech)) {
        rows.push_back(*speech);
    }
    if (!accessibilityTrusted) {
        rows.push_back({SettingsPane::accessibility, "Accessibility access is off", "Open Accessibility Settings",
                        Remedy::openSettings});
    }
    return rows;
}

std::string MenuBarMenu::hotkeyHint(const HotkeyBinding& binding)
{
    std::string hint = binding.isHold() ? "hold " : "";
    return hint + binding.displayName() + " to dictate";
}

std::string MenuBarMenu::statusLine(const Inputs& inputs)
{
    switch (inputs.status) {
    case Status::listening: return "Listening…";
    case Status::idle: return "Ready \u2014 " + hotkeyHint(inputs.binding);
    case Status::degraded:
        return inputs.permissionRows.empty() ? "Needs permissions" : inputs.permissionRows.front().title;
    }
    return "";
}

std::string MenuBarMenu::recentLabel(std::string_view text)
{
    std::string oneLine(text);
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    if (text::graphemeCount(oneLine) > recentLabelLimit) {
        return text::graphemePrefix(oneLine, recentLabelLimit - 3) + "…";
    }
    return oneLine;
}

std::string MenuBarMenu::accessibilityLabel(Status status)
{
    switch (status) {
    case Status::idle: return "Orvane";
    case Status::listening: return "Orvane \u2014 listening";
    case Status::degraded: return "Orvane \u2014 needs permissions";
    }
    return "Orvane";
}

std::vector<MenuBarMenu::Item> MenuBarMenu::items(const Inputs& inputs)
{
    using K = Item::Kind;
    std::vector<Item> out;
    const auto separator = [&] { out.push_back({.kind = K::separator}); };
    const auto text = [&](std::string title, bool dimmed) {
        out.push_back({.kind = K::text, .title = std::move(title), .dimmed = dimmed});
    };
    const auto button = [&](std::string title, Command command, bool enabled = true, std::string shortcut = {}) {
        out.push_back({.kind = K::button, .title = std::move(title), .enabled = enabled, .command = command,
                       .shortcut = std::move(shortcut)});
        return &out.back();
    };

    text(statusLine(inputs), false);

    if (!inputs.permissionRows.empty()) {
        for (const auto& row : inputs.permissionRows) {
            switch (row.remedy) {
            case Remedy::request: button(row.actionTitle, Command::requestCapture); break;
            case Remedy::openSettings: button(row.actionTitle, Command::openSettingsPane)->pane = row.pane; break;
            case Remedy::blocked: text(row.actionTitle, true); break;
            }
        }
        separator();
    }

    if (inputs.dictationActive) {
        button("Stop Dictation", Command::stopListening);
    } else {
        button("Start Dictation", Command::startListening, inputs.captureGranted);
    }
    separator();

    if (inputs.records.empty()) {
        text("No dictations yet", false);
    } else {
        const auto count = std::min(recentLimit, inputs.records.size());
        for (std::size_t i = 0; i < count; ++i) {
            button(recentLabel(inputs.records[i].text), Command::copyRecord)->record = inputs.records[i].id;
        }
    }
    separator();

    button("Open Orvane Dazav", Command::openMainWindow, true, "Ctrl+,");
    if (inputs.captureGranted && inputs.accessibilityTrusted) {
        button("Run Setup Again…", Command::replayOnboarding);
    } else {
        button("Set Up Permissions…", Command::setUpPermissions);
    }
    button("Check for Updates…", Command::checkForUpdates, inputs.canCheckForUpdates);
    separator();
    button("Send Feedback…", Command::sendFeedback);
    button("Quit Orvane Dazav", Command::quit, true, "Ctrl+Q");
    return out;
}

std::vector<MenuBarMenu::IconShape> MenuBarMenu::icon(Status status)
{
    using S = IconShape;
    const Rect canvas{{0, 0}, {iconSide, iconSide}};
    switch (status) {
    case Status::idle: return {{.kind = S::Kind::glyph, .rect = canvas, .amplitude = OrvaneGlyph::idleAmplitude}};
    case Status::listening:
        return {{.kind = S::Kind::glyph, .rect = canvas, .amplitude = OrvaneGlyph::listeningAmplitude}};
    case Status::degraded: break;
    }
    // A smaller glyph at the lower left and an exclamation badge cut out of a disc at the upper right.
    const Point c{canvas.maxX() - 3.4, canvas.maxY() - 3.4};
    const auto circle = [&](double diameter, S::Blend blend) {
        return S{.kind = S::Kind::circle, .blend = blend,
                 .rect = {{c.x - diameter / 2, c.y - diameter / 2}, {diameter, diameter}}};
    };
    return {
        {.kind = S::Kind::glyph, .rect = {{0, 0}, {iconSide * 0.78, iconSide * 0.78}},
         .amplitude = OrvaneGlyph::idleAmplitude},
        circle(9, S::Blend::clear),
        circle(6.8, S::Blend::fill),
        {.kind = S::Kind::roundedRect, .blend = S::Blend::clear, .rect = {{c.x - 0.68, c.y - 0.25}, {1.36, 2.5}},
         .cornerRadius = 0.68},
        {.kind = S::Kind::circle, .blend = S::Blend::clear, .rect = {{c.x - 0.7, c.y - 2.2}, {1.4, 1.4}}},
    };
}

} // namespace orvane
