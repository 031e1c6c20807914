#pragma once

// The main window's own base colour behind its content, light or dark.

#include "OrvaneCore/Models/Rgba.hpp"

namespace orvane {

struct WindowChrome {
    WindowChrome() = delete;

    static constexpr Rgba lightBackground{0.91, 0.918, 0.937, 1};
    static constexpr Rgba darkBackground{0.039, 0.055, 0.102, 1};

    static constexpr Rgba background(bool dark) { return dark ? darkBackground : lightBackground; }
};

} // namespace orvane
