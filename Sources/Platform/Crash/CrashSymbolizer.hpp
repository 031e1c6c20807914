#pragma once

// Names the frames of the crash handler's reports at the next launch: each frame's offset in its
// image is looked up in that file's ELF symbol table. An image that was replaced since the crash
// (another inode), stripped or unreadable leaves its frames as offsets ("0x1f2e3").

#include <filesystem>

namespace orvane {

// Rewrites one report with its frames named and its header's "symbolicated" set, keeping the
// file's modification date (the report's date) and its private mode. Reports written by anything
// but the handler, and those already named, are left alone. True when the file was rewritten.
bool symbolizeCrashReport(const std::filesystem::path& file);
// Every "Orvane….ips" report in the folder.
void symbolizeCrashReports(const std::filesystem::path& folder);

} // namespace orvane
