/*
 * Drives one OpenSSL digest context, initialised at construction and again after each finishHex,
 * so that the same object can hash one message after another.
 */
#include "Platform/Network/Sha256.hpp"

#include <openssl/evp.h>

#include <cstdlib>

namespace orvane {

struct Sha256::Context {
    EVP_MD_CTX* handle = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(handle); }
    void reset()
    {
        // Failing to initialise SHA-256 means OpenSSL itself is unusable; nothing sensible can follow.
        if (!handle || EVP_DigestInit_ex(handle, EVP_sha256(), nullptr) != 1)
            std::abort();
    }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) { context_->reset(); }
// Defined here, where Context is a complete type, because the unique_ptr needs that to delete it.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(const void* data, std::size_t size)
{
    if (size > 0)
        EVP_DigestUpdate(context_->handle, data, size);
}

std::string Sha256::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->handle, digest, &length);
    context_->reset();
    return hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string Sha256::hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading each byte as unsigned keeps the shifted index within 0 to 15, where a negative char
    // would index outside the table. Byte 0xAF gives 'a', then 'f'.
    for (unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0f]);
    }
    return out;
}

} // namespace orvane
