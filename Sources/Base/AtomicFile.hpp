#pragma once

// Whole-file reads and atomic replacement: a reader sees the old file or the whole new one.

#include "Base/FileDescriptor.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

inline constexpr std::size_t defaultFileSizeLimit = 64u * 1024u * 1024u;
// A temporary file this old that no writer holds is left from a killed write.
inline constexpr std::chrono::seconds abandonedTemporaryAge{2};

// Writes bytes to a new file beside path (created exclusively, not following links, mode 0600),
// syncs it, renames it over path and syncs the folder. The folder must exist and must not be a
// symbolic link (ELOOP). On failure the old file is left as it was and no temporary file remains.
// After a write, temporary files of the same path left by killed writes are removed.
std::optional<FileError> writeFileAtomicallyReportingError(const std::filesystem::path& path, std::string_view bytes);
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// The same replacement of `to` with a copy of the regular file `from`, streamed, whatever its size.
std::optional<FileError> copyFileAtomicallyReportingError(const std::filesystem::path& from, const std::filesystem::path& to);
// Both are regular files with the same bytes.
bool sameFileContent(const std::filesystem::path& a, const std::filesystem::path& b);

// The whole file; fails for a missing file, a folder, or one larger than maxBytes (EFBIG).
std::variant<std::string, FileError> readWholeFileReportingError(const std::filesystem::path& path,
                                                                 std::size_t maxBytes = defaultFileSizeLimit);
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes = defaultFileSizeLimit);
// The same read of a file that only its owner may read or write: one with any group or other
// permission bit fails with EPERM. For configuration that holds addresses or credentials.
std::variant<std::string, FileError> readPrivateFileReportingError(const std::filesystem::path& path,
                                                                   std::size_t maxBytes = defaultFileSizeLimit);

// Creates path and its missing parents with mode 0700; an existing folder is kept as it is.
// Fails when path itself is a symbolic link (ELOOP) or something other than a folder (ENOTDIR);
// links among its parents are followed.
std::optional<FileError> ensurePrivateDirectoryReportingError(const std::filesystem::path& path);
bool ensurePrivateDirectory(const std::filesystem::path& path);

} // namespace orvane
