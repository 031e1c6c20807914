#pragma once

#include "OrvaneLM/Result.hpp"

#include <filesystem>
#include <string>

namespace orvane::lm {

// The whole file; refuses files over the limit, since every text file of a model folder is small.
Result<std::string> readTextFile(const std::filesystem::path& path, std::size_t limit = 256u << 20);

} // namespace orvane::lm
