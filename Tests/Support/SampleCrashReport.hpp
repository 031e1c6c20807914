#pragma once

// The crash report the root's tests find at launch.

#include "OrvaneCore/Clients/CrashReportSummary.hpp"

namespace orvane::testing {

inline CrashReportSummary sampleCrashReport()
{
    CrashReportSummary r;
    r.name = "Orvane-2026-12-14-101500.ips";
    r.version = "1.2 (45)";
    r.exception = "SIGSEGV";
    r.frames = {"orvane-dazav  cleanupLadder", "libc.so.6  abort"};
    return r;
}

} // namespace orvane::testing
