#pragma once

#include "OrvaneCore/Presentation/Rgba.hpp"

namespace orvane::OrvaneBrand {

inline constexpr const char* appName = "Orvane Dazav";
inline constexpr Rgba accent{0.102, 0.659, 0.78, 1.0};
// Where crash reports and support mails go by hand.
inline constexpr const char* supportAddress = "support@zudavezovav.ai";

}  // namespace orvane::OrvaneBrand
