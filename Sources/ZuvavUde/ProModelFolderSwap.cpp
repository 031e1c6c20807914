#include "ZuvavUde/ProModelFolderSwap.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int code) { return std::strerror(code); }

// Swaps the two folders in one step when the file system can, so the destination is never
// missing; otherwise moves the old folder aside first and puts it back when the move fails.
std::optional<std::string> replaceFolder(const fs::path& staging, const fs::path& destination)
{
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(destination, error));
    if (!exists) {
        if (::rename(staging.c_str(), destination.c_str()) != 0)
            return errnoText(errno);
        return std::nullopt;
    }
    if (::syscall(SYS_renameat2, AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
        fs::remove_all(staging, error);   // now the old install
        return std::nullopt;
    }
    fs::path aside = destination;
    aside += ".previous";
    fs::remove_all(aside, error);
    if (::rename(destination.c_str(), aside.c_str()) != 0)
        return errnoText(errno);
    if (::rename(staging.c_str(), destination.c_str()) != 0) {
        const int code = errno;
        ::rename(aside.c_str(), destination.c_str());
        return errnoText(code);
    }
    fs::remove_all(aside, error);
    return std::nullopt;
}

} // namespace

ProModelFolderSwap ProModelFolderSwap::live() { return {.replace = replaceFolder}; }

} // namespace orvane
