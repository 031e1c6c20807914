#pragma once

// A 128-bit identifier, written as 36 upper-case hexadecimal characters with hyphens.

#include "Base/JsonFwd.hpp"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;  // all zero
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // Version 4, from the kernel's random source.
    static Uuid random();
    // The hyphenated 8-4-4-4-12 form in either case; nothing for anything else.
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;
    constexpr const Bytes& bytes() const { return bytes_; }

    constexpr auto operator<=>(const Uuid&) const = default;

private:
    Bytes bytes_{};
};

Json toJson(const Uuid& uuid);
void to_json(Json& json, const Uuid& uuid);
bool decodeValue(const Json& value, Uuid& out);

} // namespace orvane

template <>
struct std::hash<orvane::Uuid> {
    std::size_t operator()(const orvane::Uuid& uuid) const noexcept;
};
