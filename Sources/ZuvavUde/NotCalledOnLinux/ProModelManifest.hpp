#pragma once

// A signed list of published Pro model artifacts: a JSON document whose payload is signed with
// Ed25519 over its canonical form (compact, keys sorted, "/" unescaped). A manifest is accepted
// only when that signature checks out against a trusted public key.

#include "Base/JsonFwd.hpp"
#include "ZuvavUde/ProModelCatalog.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane {

struct ProModelManifest {
    struct File {
        std::string name;
        std::int64_t bytes = 0;
        std::string sha256;
        bool operator==(const File&) const = default;
    };

    struct Artifact {
        std::string id;
        std::string kind;   // "base" or "adapter"; other kinds are carried but never looked up
        std::optional<std::string> language;
        std::string version;
        std::string baseURL;
        std::optional<std::string> requiresBase;
        std::vector<File> files;

        bool operator==(const Artifact&) const = default;
        bool isBase() const { return kind == "base"; }
        // Nothing when the address is not an absolute https one or a file name would leave its folder.
        std::optional<ProModelCatalog> catalog() const;
    };

    struct Payload {
        std::int64_t schema = 0;
        std::vector<Artifact> artifacts;
        bool operator==(const Payload&) const = default;
    };

    enum class FailureKind { unsupportedSchema, malformed, badSignature, untrustedKey };
    struct Failure {
        FailureKind kind = FailureKind::malformed;
        std::int64_t schema = 0;   // for unsupportedSchema
        bool operator==(const Failure&) const = default;
    };

    Payload payload;

    bool operator==(const ProModelManifest&) const = default;

    static constexpr std::int64_t supportedSchema = 1;
    static const std::string& defaultURL();
    // The publisher's public key, base64 of its 32 raw bytes; provisioned with the publishing setup.
    static const std::string& trustedPublicKey();

    static std::variant<ProModelManifest, Failure> verify(std::string_view document, std::string_view publicKey);

    const Artifact* base() const;
    const Artifact* adapter(std::string_view language) const;
};

Json toJson(const ProModelManifest::Payload& payload);

// An Ed25519 signature check with a raw 32-byte public key.
bool ed25519Verify(std::string_view publicKey, std::string_view signature, std::string_view message);

// Strict standard base64: padded, no white space. Exposed for the tests and the signing tool.
std::optional<std::string> decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);

} // namespace orvane
