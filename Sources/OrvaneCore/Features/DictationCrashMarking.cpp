/*
 * Keeps the crash mark around the cleanup ladder, and the app version written into it, in
 * process-wide statics. markLadder() stores a mark and returns its number; clearLadder() clears
 * the store only while that number is the latest, under the same mutex. So when run 1 finishes
 * after run 2 has marked, run 2's mark stays.
 */
#include "OrvaneCore/Features/DictationFeature.hpp"

#include "OrvaneCore/Features/DictationSupport.hpp"
#include "Store/LockIsolated.hpp"

#include <mutex>
#include <utility>

namespace orvane {

namespace {

struct LadderMarking {
    std::mutex mutex;
    std::uint64_t latest = 0;
};

LadderMarking& ladderMarking()
{
    static LadderMarking marking;
    return marking;
}

// Reads "unknown" until setAppVersion() has been called.
LockIsolated<std::string>& appVersionBox()
{
    static LockIsolated<std::string> version(std::string("unknown"));
    return version;
}

} // namespace

namespace dictation {

std::uint64_t markLadder(const CrashSentinelStore& store, const CrashSentinel& sentinel)
{
    auto& marking = ladderMarking();
    std::lock_guard lock(marking.mutex);
    store.mark(sentinel);
    return ++marking.latest;
}

void clearLadder(const CrashSentinelStore& store, std::uint64_t marking)
{
    auto& markings = ladderMarking();
    std::lock_guard lock(markings.mutex);
    if (markings.latest == marking)
        store.clear();
}

} // namespace dictation

void DictationFeature::setAppVersion(std::string version)
{
    appVersionBox().setValue(std::move(version));
}

std::string DictationFeature::appVersion()
{
    return appVersionBox().value();
}

} // namespace orvane
