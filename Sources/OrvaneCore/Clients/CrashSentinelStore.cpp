#include "OrvaneCore/Clients/CrashSentinelStore.hpp"

#include "Base/Json.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/ProductFolder.hpp"
#include "OrvaneCore/Clients/CrashReportReading.hpp"
#include "Platform/Crash/CrashSymbolizer.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace orvane {

namespace {

// Written in place, without a temporary file: the marker is a few dozen bytes and has one writer.
// Only ever into a regular file: opening a FIFO planted there for writing would block the dictation.
void writeInPlace(const std::filesystem::path& path, const std::string& bytes)
{
    auto opened = openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    auto* file = std::get_if<FileDescriptor>(&opened);
    if (!file)
        return;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(file->get(), data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

CrashSentinelStore CrashSentinelStore::file(std::filesystem::path path)
{
    return {
        .load = [path]() -> std::optional<CrashSentinel> {
            auto bytes = readWholeFile(path, 64 * 1024);
            if (!bytes)
                return std::nullopt;
            auto value = json::parse(*bytes);
            if (!value)
                return std::nullopt;
            CrashSentinel sentinel;
            if (!decodeValue(*value, sentinel))
                return std::nullopt;
            return sentinel;
        },
        .mark = [path](const CrashSentinel& sentinel) {
            auto bytes = json::dumpCompact(toJson(sentinel));
            if (!bytes)
                return;
            ensurePrivateDirectory(path.parent_path());
            writeInPlace(path, *bytes);
        },
        .clear = [path] {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        },
        // The marker alone; live() adds the reports folder.
        .latestReport = []() -> std::optional<CrashReportSummary> { return std::nullopt; },
    };
}

CrashSentinelStore CrashSentinelStore::live()
{
    static const CrashSentinelStore store = [] {
        auto store = file(productFolderPath(FolderEnvironment::current()) / fileName);
        store.latestReport = [] {
            const auto folder = diagnosticReportsFolderPath(FolderEnvironment::current());
            // The crash handler leaves frames as offsets; they are named now, in the next run.
            symbolizeCrashReports(folder);
            return crashReports::latest(folder);
        };
        return store;
    }();
    return store;
}

CrashSentinelStore CrashSentinelStore::inert()
{
    return {
        .load = []() -> std::optional<CrashSentinel> { return std::nullopt; },
        .mark = [](const CrashSentinel&) {},
        .clear = [] {},
        .latestReport = []() -> std::optional<CrashReportSummary> { return std::nullopt; },
    };
}

} // namespace orvane
