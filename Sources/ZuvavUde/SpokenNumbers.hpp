#pragma once

// Numbers said as words, written in digits where a number is meant: digits said one by one ("four
// four three", "four oh four"), a decimal or a version ("three point eleven", "one point two point
// three"), and any number after a port, a version, a line or a flag ("port eighty eighty", "version
// to eighteen", "-n twenty"). Counts in a sentence stay words: "at ten", "for two hours".

#include <string>
#include <string_view>

namespace orvane {

struct SpokenNumbers {
    static std::string write(std::string_view text);
};

} // namespace orvane
