/*
 * Reads a whole file into a string, checking its size against the limit before allocating
 * anything.
 */
#include "OrvaneLM/TextFile.hpp"

#include <fstream>
#include <system_error>

namespace orvane::lm {

Result<std::string> readTextFile(const std::filesystem::path& path, std::size_t limit)
{
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error) return Error{"Cannot read " + path.filename().string() + ": " + error.message()};
    if (size > limit) return Error{path.filename().string() + " is too large."};
    // Binary mode keeps the byte count equal to the size measured above.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"Cannot open " + path.filename().string() + "."};
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Catches a file that shrank after it was measured, rather than returning text padded with
    // zero bytes.
    if (static_cast<std::size_t>(in.gcount()) != size) return Error{"Cannot read " + path.filename().string() + "."};
    return text;
}

} // namespace orvane::lm
