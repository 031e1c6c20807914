#pragma once

// Writing language models in the recogniser's binary form.

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// Reads an ARPA text model and writes it as a binary model the recogniser loads; the error text
// when the model does not parse or the file cannot be written.
std::optional<std::string> writeBinaryLanguageModel(const std::string& arpa, const std::filesystem::path& output);

} // namespace orvane
