#pragma once

// New identifiers as a dependency: live draws random version-4 UUIDs; the test
// value counts up from 00000000-0000-0000-0000-000000000000, one per call, per
// test store, so the identifiers a test expects are predictable.

#include "Base/Uuid.hpp"
#include "Store/Dependencies.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvane {

struct UuidGenerator {
    std::function<Uuid()> generate;

    Uuid operator()() const { return generate(); }

    static UuidGenerator incrementing() {
        auto counter = std::make_shared<std::atomic<std::uint64_t>>(0);
        return {[counter] {
            auto value = counter->fetch_add(1);
            Uuid::Bytes bytes{};
            for (int i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(value >> (8 * i));
            return Uuid(bytes);
        }};
    }

    static UuidGenerator constant(Uuid uuid) {
        return {[uuid] { return uuid; }};
    }
};

template <>
struct DependencyKey<UuidGenerator> {
    static UuidGenerator liveValue() { return {[] { return Uuid::random(); }}; }
    static UuidGenerator testValue() { return UuidGenerator::incrementing(); }
};

} // namespace orvane
