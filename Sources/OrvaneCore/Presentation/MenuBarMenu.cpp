/*
 * Builds the tray menu and its icon as plain values, which a view can draw and compare.
 * permissionRows() turns the advisory's steps into rows; the caller puts these into Inputs, from
 * which items() lays out the menu from top to bottom. The first row also supplies the degraded
 * status line, so the order of the rows matters there as well. Nothing is carried out here: a
 * button holds a Command, plus a pane or record id where the command needs one.
 */
#include "OrvaneCore/Presentation/MenuBarMenu.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"

#include <algorithm>

namespace orvane {

std::vector<MenuBarMenu::PermissionRow> MenuBarMenu::permissionRows(const CaptureAuthorization& capture,
                                                                    bool accessibilityTrusted)
{
    // The advisory's own steps, so the menu offers the remedy every other place offers.
    PermissionsSnapshot snapshot;
    snapshot.capture = capture;
    snapshot.accessibilityTrusted = accessibilityTrusted;
    std::vector<PermissionRow> rows;
    for (const auto& step : PermissionAdvisory::steps(snapshot)) {
        PermissionRow row{step.pane, step.title, step.actionTitle, step.remedy};
        // Only blocked rows get a remedy text. For the microphone the status tells two causes
        // apart: denied means the sound server refused, and any other status reads as no server
        // running.
        if (row.remedy == Remedy::blocked) {
            if (row.pane != SettingsPane::microphone)
                row.remedyText = "No speech model is installed \u2014 install pocketsphinx-en-us";
            else if (capture.microphone == CaptureAuthorization::Status::denied)
                row.remedyText = "The sound server refused this app \u2014 run Orvane in your own desktop session";
            else
                row.remedyText = "No sound server is running \u2014 start PulseAudio or PipeWire";
        }
        rows.push_back(std::move(row));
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
        // The first row's title names the most pressing step; the general wording covers a
        // degraded status that comes with no rows.
        return inputs.permissionRows.empty() ? "Needs permissions" : inputs.permissionRows.front().title;
    }
    return "";
}

std::string MenuBarMenu::recentLabel(std::string_view text)
{
    std::string oneLine(text);
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    // Counts graphemes rather than bytes, so an accented letter or emoji is not cut in half. A
    // text of 61 keeps its first 57 and gains the ellipsis, 58 in all; one of exactly 60 stays
    // whole.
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
        // The pointer lets the caller set a pane or record on the new item. It must be used at
        // once, as the next push_back may move the vector's storage.
        return &out.back();
    };

    text(statusLine(inputs), false);

    // The separator belongs to this block, so with no rows the dictation item follows the status
    // line directly.
    if (!inputs.permissionRows.empty()) {
        for (const auto& row : inputs.permissionRows) {
            switch (row.remedy) {
            case Remedy::request: button(row.actionTitle, Command::requestCapture); break;
            case Remedy::openSettings: button(row.actionTitle, Command::openSettingsPane)->pane = row.pane; break;
            case Remedy::blocked: text(row.remedyText, true); break;
            }
        }
        separator();
    }

    // Stop is enabled whatever the permissions say, so a running dictation can still be ended
    // after a grant is withdrawn; Start needs the capture grant.
    if (inputs.dictationActive) {
        button("Stop Dictation", Command::stopListening);
    } else {
        button("Start Dictation", Command::startListening, inputs.captureGranted);
    }
    separator();

    if (inputs.records.empty()) {
        text("No dictations yet", false);
    } else {
        // Takes records from the front without sorting, so the caller must pass them newest first.
        // The button carries the record's id, since its label may be shortened.
        const auto count = std::min(recentLimit, inputs.records.size());
        for (std::size_t i = 0; i < count; ++i) {
            button(recentLabel(inputs.records[i].text), Command::copyRecord)->record = inputs.records[i].id;
        }
    }
    separator();

    if (!inputs.inMainWindow)
        button("Open Orvane Dazav", Command::openMainWindow, true, "Ctrl+,");
    // Setup can be replayed only with both grants in place; if either is absent, the same slot
    // leads to the permissions instead.
    if (inputs.captureGranted && inputs.accessibilityTrusted) {
        button("Run Setup Again…", Command::replayOnboarding);
    } else {
        button("Set Up Permissions…", Command::setUpPermissions);
    }
    // Only while an updater can check: where the distribution updates the app it never can, and a row
    // that stays disabled would be a dead end.
    if (inputs.canCheckForUpdates)
        button("Check for Updates…", Command::checkForUpdates);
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
    // Both discs share the centre (14.6, 14.6), where the filled one, of radius 3.4, just touches
    // the canvas's top and right edges.
    const auto circle = [&](double diameter, S::Blend blend) {
        return S{.kind = S::Kind::circle, .blend = blend,
                 .rect = {{c.x - diameter / 2, c.y - diameter / 2}, {diameter, diameter}}};
    };
    // The order matters, as each clear shape erases what was drawn before it. The 9-point circle
    // cuts into the glyph, the 6.8-point disc then fills its middle and leaves a 1.1-point gap
    // round the badge, and the last two shapes cut the exclamation mark out of the disc: the bar,
    // and below it the dot, as y runs up.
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
