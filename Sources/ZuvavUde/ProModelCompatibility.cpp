/*
 * Decides whether a computer can run the Pro model and words the answer for its user. The
 * processor is tested first, then memory, then disk space, and the first failure returns its own
 * message, so later shortages go unmentioned. Only a computer that passes all three is divided by
 * the comfortable amount of memory into supported or supported with a caveat.
 */
#include "ZuvavUde/ProModelCompatibility.hpp"

#include "ZuvavUde/ByteCountText.hpp"

namespace orvane {

ProModelCompatibility ProModelRequirements::compatibility(bool isAppleSilicon, std::int64_t physicalMemoryBytes,
                                                          std::int64_t freeDiskBytes, std::int64_t downloadBytes,
                                                          std::int64_t residentBytes, std::int64_t minimumMemoryBytes,
                                                          std::int64_t comfortableMemoryBytes,
                                                          std::string_view deviceName)
{
    using C = ProModelCompatibility;
    const std::string device(deviceName);
    if (!isAppleSilicon)
        return {C::Unsupported{"The Pro model needs a 64-bit ARM processor, or an x86-64 one with AVX2 and FMA. "
                               "This " + device + "'s processor has neither, so it can't run it — the built-in "
                               "model is used instead."}};
    if (physicalMemoryBytes < minimumMemoryBytes)
        return {C::Unsupported{"The Pro model needs about " + ByteCountText::memory(residentBytes) + " of memory "
                               + "while loaded, which is too much for this " + device + "'s "
                               + ByteCountText::memory(physicalMemoryBytes) + "."}};
    // A download of 1,000,000,000 bytes needs 2,200,000,000 free; having exactly that much passes.
    const std::int64_t needed = diskBytesNeeded(downloadBytes);
    if (freeDiskBytes < needed)
        return {C::Unsupported{"Not enough free disk space: the download needs about " + ByteCountText::memory(needed)
                               + " free while installing, and this " + device + " has "
                               + ByteCountText::memory(freeDiskBytes) + "."}};
    // The memory limits here are the parameters, which hide the class constants of the same names.
    // Both are inclusive: with limits of 8 and 16 billion bytes, 8 billion runs with the caveat
    // and 16 billion without it.
    if (physicalMemoryBytes >= comfortableMemoryBytes)
        return {C::Supported{}};
    return {C::SupportedWithCaveat{"This " + device + " has " + ByteCountText::memory(physicalMemoryBytes)
                                   + " of memory. The Pro model will run, " + "but it holds about "
                                   + ByteCountText::memory(residentBytes) + " while active — you "
                                   + "may notice pressure with many apps open."}};
}

std::int64_t ProModelRequirements::diskBytesNeeded(std::int64_t downloadBytes) { return downloadBytes * 2 + 200'000'000; }

} // namespace orvane
