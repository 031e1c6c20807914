#pragma once

// Internal to Base. ICU builds some tables lazily behind its own once-flags, which the thread
// sanitizer cannot see through; building them here, inside one C++ static initialiser, orders
// every later use after it.

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>

namespace orvane::detail {

struct IcuTables {
    const icu::Normalizer2* nfc = nullptr;
    const icu::BreakIterator* characterBreaks = nullptr;  // a prototype to clone; null without ICU data
};

const IcuTables& icuTables();

} // namespace orvane::detail
