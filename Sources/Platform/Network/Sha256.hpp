#pragma once

// Streaming SHA-256 on OpenSSL's EVP interface, so a download is hashed from the chunks it writes
// and never read back.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace orvane {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest as 64 lower-case hexadecimal characters; the object starts afresh afterwards.
    std::string finishHex();

    static std::string hex(std::string_view bytes);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace orvane
