// Crashes child processes on purpose and reads their reports back the way the next launch does.

#include "OrvaneCore/Clients/CrashReportReading.hpp"
#include "Platform/Crash/CrashHandler.hpp"
#include "Platform/Crash/CrashSymbolizer.hpp"

#include "Base/AtomicFile.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A page that may not be touched: the store faults in the hardware, not in a sanitizer's check.
__attribute__((noinline)) void crashByForbiddenWrite()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

__attribute__((noinline)) void crashByAbort() { std::abort(); }

__attribute__((noinline)) void crashByRaise() { std::raise(SIGBUS); }

// Runs body in a child that installs the handler for folder; answers how the child ended.
int crashChild(const fs::path& folder, const std::function<void()>& body, const std::function<void()>& before = {})
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!installCrashHandler(CrashHandlerSettings{folder, "0.1.0"}))
            ::_exit(90);
        if (before)
            before();
        body();
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

std::vector<fs::path> reports(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        found.push_back(entry.path());
    return found;
}

bool anyFrameNames(const CrashReportSummary& summary, const std::string& function)
{
    return std::any_of(summary.frames.begin(), summary.frames.end(),
                       [&](const std::string& line) { return line.find(function) != std::string::npos; });
}

TEST(CrashHandler, AFatalSignalLeavesAPrivateReportWhoseFramesAreNamedAtTheNextLaunch)
{
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        std::string exceptionStart;
        const char* function;
    };
    const Case cases[] = {
        {"forbidden write", crashByForbiddenWrite, SIGSEGV, "Segmentation fault SIGSEGV \u2014 SEGV_ACCERR at 0x", "crashByForbiddenWrite"},
        {"abort", crashByAbort, SIGABRT, "Abort SIGABRT \u2014 Raised by the process itself", "crashByAbort"},
        {"raised", crashByRaise, SIGBUS, "Bus error SIGBUS", "crashByRaise"},
    };
    for (const auto& c : cases) {
        TemporaryFolder state("crash-handler");
        const fs::path folder = state.path() / "Orvane" / "DiagnosticReports";
        const int status = crashChild(folder, c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << ": status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name << ": it still dies of its own signal";

        const auto written = reports(folder);
        ASSERT_EQ(written.size(), 1u) << c.name;
        const auto name = written[0].filename().string();
        EXPECT_TRUE(name.starts_with("Orvane-") && name.ends_with(".ips")) << name;
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << c.name;
        EXPECT_EQ(fs::status(written[0]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write) << c.name;

        const auto raw = crashReports::latest(folder);
        ASSERT_TRUE(raw) << c.name << ": the reader takes the handler's report";
        EXPECT_FALSE(anyFrameNames(*raw, c.function)) << c.name << ": the handler names no frame itself";

        const auto crashedAt = fs::last_write_time(written[0]);
        EXPECT_TRUE(symbolizeCrashReport(written[0])) << c.name;
        EXPECT_FALSE(symbolizeCrashReport(written[0])) << c.name << ": a named report is left alone";
        EXPECT_EQ(fs::last_write_time(written[0]), crashedAt) << c.name << ": the report keeps the crash's date";
        EXPECT_EQ(fs::status(written[0]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write) << c.name;

        const auto summary = crashReports::latest(folder);
        ASSERT_TRUE(summary) << c.name;
        EXPECT_EQ(summary->version, "0.1.0");
        EXPECT_TRUE(summary->exception.starts_with(c.exceptionStart)) << c.name << ": " << summary->exception;
        EXPECT_TRUE(anyFrameNames(*summary, c.function)) << c.name << ": " << summary->emailBody();
        EXPECT_TRUE(anyFrameNames(*summary, "SupportTests")) << c.name << ": frames name their image";
    }
}

TEST(CrashHandler, AReportIsNeverWrittenThroughALinkInTheFoldersPlace)
{
    TemporaryFolder state("crash-handler-link");
    const fs::path folder = state.path() / "DiagnosticReports";
    const fs::path elsewhere = state.path() / "elsewhere";
    fs::create_directory(elsewhere);

    // The folder is swapped for a link after the handler was installed.
    const int status = crashChild(folder, crashByForbiddenWrite, [&] {
        fs::remove(folder);
        fs::create_directory_symlink(elsewhere, folder);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_TRUE(reports(elsewhere).empty());

    // A link there already at start: no handler, the default death.
    const int refused = crashChild(folder, crashByForbiddenWrite);
    ASSERT_TRUE(WIFEXITED(refused));
    EXPECT_EQ(WEXITSTATUS(refused), 90);
    EXPECT_TRUE(reports(elsewhere).empty());
}

TEST(CrashSymbolizer, FramesOfAnImageReplacedSinceTheCrashStayOffsetsAndOtherReportsAreUntouched)
{
    TemporaryFolder folder("crash-symbols");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string header = R"({"app_version":"0.1.0","symbolicated":false})";
    const std::string body = R"({"exception":{"type":"Abort","signal":"SIGABRT"},"faultingThread":0,)"
                             R"("threads":[{"frames":[{"imageIndex":0,"imageOffset":4660},{"address":1}]}],)"
                             R"("usedImages":[{"name":"SupportTests","path":")" + self + R"(","inode":1}]})";
    const fs::path replaced = folder.path() / "Orvane-2026-12-15-101500.ips";
    ASSERT_TRUE(writeFileAtomically(replaced, header + "\n" + body));
    const std::string foreign = "{\"app_version\":\"9\"}\n{\"threads\":[]}";
    const fs::path other = folder.path() / "Orvane-other.ips";
    ASSERT_TRUE(writeFileAtomically(other, foreign));

    symbolizeCrashReports(folder.path());
    const auto summary = crashReports::read(replaced);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->frames, (std::vector<std::string>{"SupportTests  0x1234", "?  ?"}));
    EXPECT_EQ(readWholeFile(other), foreign);
}

} // namespace
} // namespace orvane
