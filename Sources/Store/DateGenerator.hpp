#pragma once

// The current date as a dependency: live reads the system clock; the test value
// answers one fixed date (the reference date) so records made in tests compare.

#include "Base/Date.hpp"
#include "Store/Dependencies.hpp"

#include <functional>
#include <utility>

namespace orvane {

struct DateGenerator {
    std::function<Date()> now;

    Date operator()() const { return now(); }

    static DateGenerator constant(Date date) {
        return {[date] { return date; }};
    }
};

template <>
struct DependencyKey<DateGenerator> {
    static DateGenerator liveValue() { return {[] { return Date::now(); }}; }
    static DateGenerator testValue() { return DateGenerator::constant(Date(0)); }
};

} // namespace orvane
