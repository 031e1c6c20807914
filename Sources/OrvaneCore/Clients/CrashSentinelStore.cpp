#include "OrvaneCore/Clients/CrashSentinelStore.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/ProductFolder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace orvane {

namespace {

// Written in place, without a temporary file: the marker is a few dozen bytes and has one writer.
void writeInPlace(const std::filesystem::path& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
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
        // No report reader exists yet, so no report is ever offered.
        .latestReport = []() -> std::optional<CrashReportSummary> { return std::nullopt; },
    };
}

CrashSentinelStore CrashSentinelStore::live()
{
    static const CrashSentinelStore store = file(productFolderPath(FolderEnvironment::current()) / fileName);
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
