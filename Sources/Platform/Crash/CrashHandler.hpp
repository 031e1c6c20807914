#pragma once

// The app's own crash reports. Once installed, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGTRAP) writes "Orvane-<UTC date>.ips" into the reports folder, then the process dies
// of that signal as it would have. The report is the header line and JSON body the crash reader
// takes, with the faulting thread's frames as image and offset only: a signal handler may do
// nothing that allocates or locks, so naming the frames is left to the next launch
// (CrashSymbolizer).

#include <filesystem>
#include <string>

namespace orvane {

struct CrashHandlerSettings {
    // Created with mode 0700 at install; reports are written 0600, never through a symbolic link.
    std::filesystem::path reportsFolder;
    // The header's "app_version".
    std::string appVersion = "unknown";
};

// Installs the handler for the process, on an alternate stack with all its memory prepared now.
// Once per process: later calls change nothing and answer what the first did. False when the
// folder cannot be made or the handler cannot be set.
bool installCrashHandler(const CrashHandlerSettings& settings);
// The user's DiagnosticReports folder.
bool installCrashHandler(const std::string& appVersion);

} // namespace orvane
