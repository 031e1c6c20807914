#pragma once

// What a recording fake was asked to do, in order, from any thread.

#include "Store/LockIsolated.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace orvane::testing {

struct CallLog {
    LockIsolated<std::vector<std::string>> calls;

    void add(std::string call) { calls.withValue([&](auto& all) { all.push_back(std::move(call)); }); }
    std::vector<std::string> all() const { return calls.value(); }
    std::size_t countOf(const std::string& call) const
    {
        auto all = calls.value();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), call));
    }
    bool contains(const std::string& call) const { return countOf(call) > 0; }
    void clear() { calls.setValue({}); }
};

} // namespace orvane::testing
