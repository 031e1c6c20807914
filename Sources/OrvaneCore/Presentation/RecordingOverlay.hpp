#pragma once

// What the recording overlay shows for a dictation phase and notice, how its text is cut to fit,
// and where the capsule sits on the screen. The overlay only reads; it sends nothing.

#include "OrvaneCore/Features/DictationFeature.hpp"
#include "OrvaneCore/Models/Rgba.hpp"
#include "OrvaneCore/Models/ScreenGeometry.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct RecordingOverlay {
    RecordingOverlay() = delete;

    // The phase's case only: the capsule's animation follows it, not its text.
    enum class Phase { idle, listening, cleaning, inserting, failed };
    enum class Leading { waveform, wand, check, warning };
    enum class Truncation { head, tail };
    enum class Weight { regular, medium };
    enum class Tone { primary, secondary };

    struct Content {
        Phase phase = Phase::idle;
        Leading leading = Leading::check;
        std::string text = {};
        Weight weight = Weight::regular;
        Tone tone = Tone::primary;
        bool shimmer = false;
        int maxLines = 2;
        Truncation truncation = Truncation::head;
        double spacing = 10;
        bool operator==(const Content&) const = default;
    };

    // Capsule measurements, in points.
    static constexpr double maxTextWidth = 360;
    static constexpr double minHeight = 30;
    static constexpr double paddingX = 16;
    static constexpr double paddingY = 11;
    static constexpr double cornerRadius = 14;
    static constexpr double shadowMargin = 10;
    static constexpr double shadowRadius = 14;
    static constexpr double shadowOffsetDown = 6;
    static constexpr double shadowOpacity = 0.22;
    static constexpr double borderWidth = 0.5;
    static constexpr double borderOpacity = 0.12;
    static constexpr double raise = 96;
    static constexpr double fontSize = 13;
    static constexpr Size waveformFrame{34, 26};
    static constexpr std::size_t waveformBars = 5;
    static constexpr Size iconFrame{18, 18};
    // Where the capsule goes without a screen.
    static constexpr Rect fallbackVisibleFrame{{0, 0}, {1440, 900}};

    static constexpr const char* listeningPlaceholder = "Listening…";
    static constexpr const char* cleaningPlaceholder = "Polishing…";

    // Nothing while idle without a notice; a pending notice waits while another phase shows.
    static std::optional<Content> content(const DictationFeature::Phase& phase,
                                          const std::optional<std::string>& notice);

    // Lines of `text` wrapped at spaces to `maxWidth`, at most `maxLines`; what does not fit is
    // replaced by "…" at the head (the newest words stay) or at the tail. A word wider than a line is
    // broken between characters. `measure` answers the width of a piece of text.
    static std::vector<std::string> fitLines(std::string_view text, double maxWidth, int maxLines,
                                             Truncation truncation,
                                             const std::function<double(std::string_view)>& measure);

    // The panel's frame in product space: centred on the visible frame, raised 96 points from its
    // bottom. The panel includes the shadow margin.
    static Rect panelFrame(Size fitting, const std::optional<Rect>& visibleFrame);

    // Colours of the capsule for the appearance.
    struct Palette {
        Rgba material = {};
        Rgba border = {};
        Rgba primary = {};
        Rgba secondary = {};
        Rgba green = {};
        Rgba orange = {};
        Rgba shadow = {};
    };
    // Without a compositor the panel cannot be see-through, so the material is drawn opaque.
    static Palette palette(bool dark, bool translucent);
};

} // namespace orvane
