#include "Base/AtomicFile.hpp"

#include <cstring>

namespace orvane {

FileError FileError::fromErrno(int code) { return FileError{code, std::strerror(code)}; }
std::optional<FileError> writeFileAtomicallyReportingError(const std::filesystem::path&, std::string_view) { return FileError::fromErrno(38); }
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) { return !writeFileAtomicallyReportingError(path, bytes); }
std::variant<std::string, FileError> readWholeFileReportingError(const std::filesystem::path&, std::size_t) { return FileError::fromErrno(38); }
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    auto result = readWholeFileReportingError(path, maxBytes);
    if (auto* bytes = std::get_if<std::string>(&result))
        return std::move(*bytes);
    return std::nullopt;
}
std::optional<FileError> ensurePrivateDirectoryReportingError(const std::filesystem::path&) { return FileError::fromErrno(38); }
bool ensurePrivateDirectory(const std::filesystem::path& path) { return !ensurePrivateDirectoryReportingError(path); }

} // namespace orvane
