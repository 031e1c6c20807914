/*
 * Makes, reads, writes and hashes 128-bit identifiers. New ones are filled from the kernel's
 * random source and then get their version and variant bits set. string() and parse() form a round
 * trip, and the JSON functions go through that same pair, so an identifier is stored in JSON as
 * its text form.
 */
#include "Base/Uuid.hpp"

#include "Base/Json.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace orvane {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void fillRandom(Uuid::Bytes& bytes)
{
    // getrandom may return fewer bytes than asked for, so each pass continues at `filled`. An
    // interrupted call (EINTR) changes nothing and is repeated.
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // Kernels without getrandom: the library's non-deterministic source.
            std::random_device device;
            for (; filled < bytes.size(); ++filled)
                bytes[filled] = static_cast<std::uint8_t>(device());
        }
    }
}

} // namespace

Uuid Uuid::random()
{
    Bytes bytes{};
    fillRandom(bytes);
    // Only the top bits are overwritten: in byte 6, 0xAB becomes 0x4B (version 4); in byte 8, 0xFF
    // becomes 0xBF (variant bits 10).
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        // The groups between hyphens have even lengths, so a pair doesn't straddle a hyphen, and
        // the last pair sits at 34 and 35, which keeps text[i + 1] in range.
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::string() const
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[bytes_[i] >> 4];
        out += hex[bytes_[i] & 0xF];
    }
    return out;
}

Json toJson(const Uuid& uuid) { return Json(uuid.string()); }
void to_json(Json& json, const Uuid& uuid) { json = toJson(uuid); }

// `out` is written only on success; a value that is no text or no identifier leaves it as it was.
bool decodeValue(const Json& value, Uuid& out)
{
    auto text = json::asString(value);
    auto uuid = text ? Uuid::parse(*text) : std::nullopt;
    if (!uuid)
        return false;
    out = *uuid;
    return true;
}

} // namespace orvane

std::size_t std::hash<orvane::Uuid>::operator()(const orvane::Uuid& uuid) const noexcept
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, uuid.bytes().data(), 8);
    std::memcpy(&low, uuid.bytes().data() + 8, 8);
    // The multiplication keeps two equal halves from cancelling to 0 in the XOR.
    return static_cast<std::size_t>(high ^ (low * 0x9E3779B97F4A7C15ull));
}
