/*
 * Reads processor features, memory and free disk space from the system on each call, giving 0 for
 * a size it cannot read.
 */
#include "OrvaneCore/Clients/ProModelHardware.hpp"

#include "OrvaneCore/Clients/SupportFolder.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

namespace orvane {

ProModelHardwareFacts ProModelHardware::current()
{
    return {hasCleanupEngineProcessor(), physicalMemoryBytes(), freeDiskBytes()};
}

bool ProModelHardware::hasCleanupEngineProcessor()
{
#if defined(__x86_64__)
    // GCC needs this before the feature checks when they may run ahead of static constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#elif defined(__aarch64__)
    return true;
#else
    return false;
#endif
}

std::int64_t ProModelHardware::physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 when it cannot tell.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, so a 32-bit long cannot overflow: 4194304 pages of 4096 bytes
    // give 17179869184.
    return static_cast<std::int64_t>(pages) * pageSize;
}

std::int64_t ProModelHardware::freeDiskBytes()
{
    struct statvfs info {};
    if (::statvfs(supportFileURL("").c_str(), &info) != 0)
        return 0;
    // f_bavail counts blocks of f_frsize bytes, not of f_bsize.
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

} // namespace orvane
