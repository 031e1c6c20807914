#pragma once

#include <filesystem>
#include <string_view>

namespace orvane {

// A file (or a relative sub-path) inside the product folder, which is created when missing; the
// named file itself is neither created nor checked.
std::filesystem::path supportFileURL(std::string_view name);

} // namespace orvane
