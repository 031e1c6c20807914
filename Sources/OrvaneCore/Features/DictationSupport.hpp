#pragma once

// What the session's reducer, capture run and cleanup pipeline share; not for other features.

#include "OrvaneCore/Features/DictationFeature.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::dictation {

// One line in the dictation log category. No dictated text is ever logged.
void logLine(const std::string& message);
std::string count(std::size_t n);

// Announces the started capture, then forwards its events tagged with the stream they belong to.
// A stream that finishes without its ended event still ends the capture, so the dictation
// cannot wait on it for ever; the reducer ignores it when a newer capture has taken over.
void forward(CaptureClient::Stream stream, std::int64_t capture, const Send<DictationFeature::Action>& send);

// The crash marker around the ladder. A cancelled pipeline may still be inside the ladder when the
// next dictation marks its own ladder; only the newest marking clears the file, so the older one
// cannot remove it. markLadder answers the marking that clearLadder takes.
std::uint64_t markLadder(const CrashSentinelStore& store, const CrashSentinel& sentinel);
void clearLadder(const CrashSentinelStore& store, std::uint64_t marking);

} // namespace orvane::dictation
