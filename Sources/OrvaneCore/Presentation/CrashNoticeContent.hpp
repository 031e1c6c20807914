#pragma once

// What the crash notice shows for the crash notice's state, and the action behind each of its
// controls. The notice keeps nothing of its own: it is drawn from this and sends these.

#include "OrvaneCore/Features/CrashNoticeFeature.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct CrashNoticeContent {
    enum class ButtonStyle { link, plain, solid };
    enum class Control { showFile, notNow, emailIt, sendReport, sending };

    struct Button {
        Control control = Control::notNow;
        std::string title;
        ButtonStyle style = ButtonStyle::plain;
        bool enabled = true;
        std::optional<CrashNoticeFeature::Action> action; // nothing for "Show the file" and "Sending…"
        bool operator==(const Button&) const = default;
    };

    struct Report {
        std::string mailText;
        std::string path;
        bool operator==(const Report&) const = default;
    };

    std::string title;
    std::string body;
    std::optional<Report> report; // the two report groups and "Show the file"
    std::string note;
    bool failed = false; // the line that offers mail instead
    bool spinner = false;
    // Leading "Show the file" (when there is a report), then the trailing buttons in order.
    std::vector<Button> buttons;

    bool operator==(const CrashNoticeContent&) const = default;

    static constexpr const char* titleText = "Orvane closed unexpectedly";
    static constexpr const char* apologyText =
        "Sorry about that. Sending the report helps work out why — it is the only way we find out, since Orvane "
        "collects nothing on its own.";
    static constexpr const char* sentHeader = "WHAT WOULD BE SENT";
    static constexpr const char* privacyLine =
        "No transcripts, no audio, nothing you have dictated, and nothing that identifies you or your computer.";
    static constexpr const char* noteHeader = "WHAT WERE YOU DOING? (OPTIONAL)";
    static constexpr const char* failureText = "Could not reach the server. You can send it by email instead.";

    // Card measurements, in points.
    static constexpr double width = 520;
    static constexpr double padding = 26;
    static constexpr double groupSpacing = 18;
    static constexpr double reportBoxHeight = 190;
    static constexpr double reportBoxRadius = 10;
    static constexpr double shadowRadius = 30;
    static constexpr double shadowOffsetDown = 10;
    static constexpr double shadowOpacity = 0.18;
    // The black veil over the window, the same in light and dark, a little deeper than the feedback sheet's.
    static constexpr double veilOpacity = 0.32;
    static constexpr int noteMinLines = 2;
    static constexpr int noteMaxLines = 4;

    // Whether the notice shows at all: while a report or a sentinel is held.
    static bool isShown(const CrashNoticeFeature::State& state);
    static CrashNoticeContent content(const CrashNoticeFeature::State& state);
    // What Escape does: the "Not now" button's action while it shows, else nothing.
    static std::optional<CrashNoticeFeature::Action> escapeAction(const CrashNoticeFeature::State& state);
    // The note field sends its whole new text on every edit.
    static CrashNoticeFeature::Action noteEdited(const std::string& text) { return CrashNoticeFeature::NoteChanged{text}; }
};

} // namespace orvane
