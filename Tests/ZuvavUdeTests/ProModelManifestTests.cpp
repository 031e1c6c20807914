/*
 * Checks how a signed model manifest is verified, decoded and turned into download catalogs.
 * SigningKey plays the publisher: it signs the canonical form of a payload and embeds the payload
 * as written, and the tests pass that document to ProModelManifest::verify with a matching or a
 * deliberately wrong public key. The outcome is either a manifest or a Failure holding a kind and,
 * for an unsupported schema, the number found. The Ed25519 and base64 helpers beneath it are also
 * tested directly, against published vectors and strict decoding cases.
 */
#include "ZuvavUde/NotCalledOnLinux/ProModelManifest.hpp"
#include "Base/Json.hpp"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>

namespace orvane {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProModelManifest, outside the unnamed one. The kind is printed as its number.
void PrintTo(const ProModelManifest::Failure& failure, std::ostream* out)
{
    *out << "Failure(" << static_cast<int>(failure.kind) << ", " << failure.schema << ")";
}

namespace {

// Reads two digits at a time, so "af82" gives the bytes 0xaf and 0x82 and an empty text gives no
// bytes. An odd last digit is dropped.
std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// A key pair made for the test, signing exactly what the publisher signs.
class SigningKey {
public:
    SigningKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        EVP_PKEY* made = nullptr;
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(EVP_PKEY_keygen_init(context.get()), 1);
        EXPECT_EQ(EVP_PKEY_keygen(context.get(), &made), 1);
        // key_ takes ownership of the generated key and frees it with EVP_PKEY_free.
        key_.reset(made);
    }
    // Takes the raw 32-byte Ed25519 secret, not hex. For another length OpenSSL returns null and
    // key_ stays empty.
    explicit SigningKey(std::string_view secret)
    {
        key_.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(secret.data()), secret.size()));
    }

    std::string publicRaw() const
    {
        unsigned char raw[32];
        // Holds the buffer size on the way in and the number of bytes written on the way out; the
        // same pattern is used in sign.
        std::size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &length);
        return std::string(reinterpret_cast<const char*>(raw), length);
    }
    std::string publicBase64() const { return encodeBase64(publicRaw()); }

    std::string sign(std::string_view message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // The digest argument is null because Ed25519 does its own hashing. It also takes the
        // whole message in one call, so there is no separate update step.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        unsigned char signature[64];
        std::size_t length = sizeof signature;
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size());
        return std::string(reinterpret_cast<const char*>(signature), length);
    }

    // A document whose payload is written as given and signed over its canonical form.
    std::string document(const std::string& payloadText) const
    {
        // Signs the canonical form but embeds the text as given, so a verifier must canonicalise
        // the payload itself before checking. The text has to be valid JSON, as the parse result
        // is used without a test.
        const auto canonical = json::dumpCanonical(*json::parse(payloadText));
        return R"({"signature":")" + encodeBase64(sign(*canonical)) + R"(","payload":)" + payloadText + "}";
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
};

// Each entry serves a check: two bases and two "en" adapters show that the first match wins,
// "nolang" lacks a language, and "en-2" has a base URL that yields no catalog. The spaces, line
// breaks and key order differ from the canonical form on purpose, and "note" is a key the decoded
// structure does not keep.
const std::string payloadText = R"({ "schema": 1, "artifacts": [
  {"kind": "base", "id": "base-a", "version": "base-a", "baseURL": "https://models.example/x",
   "files": [{"name": "model.safetensors", "bytes": 10, "sha256": "aa", "note": "extra"}]},
  {"kind": "adapter", "id": "en-1", "language": "en", "version": "cleanup-en-v9", "requiresBase": "base-a",
   "baseURL": "https://models.example", "files": [{"name": "adapters.safetensors", "bytes": 3, "sha256": "bb"}]},
  {"kind": "adapter", "id": "nolang", "version": "v", "baseURL": "https://models.example", "files": []},
  {"kind": "adapter", "id": "en-2", "language": "en", "version": "v", "baseURL": "not a url", "files": []},
  {"kind": "base", "id": "base-b", "version": "base-b", "baseURL": "https://models.example", "files": []}
]})";

TEST(Ed25519, Rfc8032TestVectors)
{
    struct Vector {
        const char *secret, *publicKey, *message, *signature;
    };
    const Vector vectors[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.publicKey);
        const auto key = fromHex(v.publicKey);
        const auto message = fromHex(v.message);
        auto signature = fromHex(v.signature);
        // Ed25519 signatures are deterministic, so both the derived public key and the signature
        // can be compared byte for byte with the vector.
        EXPECT_EQ(SigningKey(fromHex(v.secret)).publicRaw(), key);
        EXPECT_EQ(SigningKey(fromHex(v.secret)).sign(message), signature);
        EXPECT_TRUE(ed25519Verify(key, signature, message));
        // Flips a single bit, which must be enough to fail. The next check decodes the original
        // signature again, so that there only the message is wrong.
        signature[5] ^= 1;
        EXPECT_FALSE(ed25519Verify(key, signature, message));
        EXPECT_FALSE(ed25519Verify(key, fromHex(v.signature), message + "x"));
    }
}

TEST(ProModelManifest, VerifiesTheCanonicalPayloadWhateverItsLayout)
{
    const SigningKey key;
    const auto verified = ProModelManifest::verify(key.document(payloadText), key.publicBase64());
    // Passes although the payload holds the extra "note" key. Verification therefore works on the
    // JSON as received, not on the decoded structure, and a publisher can add keys that this code
    // does not know.
    ASSERT_TRUE(std::holds_alternative<ProModelManifest>(verified));
    const auto& manifest = std::get<ProModelManifest>(verified);
    ASSERT_EQ(manifest.payload.artifacts.size(), 5u);

    ASSERT_NE(manifest.base(), nullptr);
    EXPECT_EQ(manifest.base()->id, "base-a");
    ASSERT_NE(manifest.adapter("en"), nullptr);
    EXPECT_EQ(manifest.adapter("en")->id, "en-1");
    EXPECT_EQ(manifest.adapter("ko"), nullptr);

    // The catalog takes the artifact's version, "cleanup-en-v9", and not its id, "en-1"; the
    // version becomes a folder in the download address.
    EXPECT_EQ(manifest.adapter("en")->catalog(),
              (ProModelCatalog{"cleanup-en-v9", "https://models.example", {{"adapters.safetensors", 3, "bb"}}}));
    // Index 3 is "en-2", whose base URL is "not a url". The manifest as a whole still verifies,
    // and only this entry gives no catalog.
    EXPECT_EQ(manifest.payload.artifacts[3].catalog(), std::nullopt);

    // The same payload re-encoded in our own key order still verifies against the same signature.
    const auto canonical = json::dumpCanonical(*json::parse(payloadText));
    const auto signature = encodeBase64(key.sign(*canonical));
    const std::string reordered = R"({"payload":)" + *json::dumpCompact(toJson(manifest.payload)) +
        R"(,"signature":")" + signature + R"("})";
    // The extra "note" key is gone from the re-encoding, so it no longer matches what was signed.
    EXPECT_EQ(ProModelManifest::verify(reordered, key.publicBase64()),
              (std::variant<ProModelManifest, ProModelManifest::Failure>(
                  ProModelManifest::Failure{ProModelManifest::FailureKind::badSignature, 0})));
}

TEST(ProModelManifest, Refusals)
{
    using K = ProModelManifest::FailureKind;
    const SigningKey key;
    const SigningKey other;
    const auto good = key.document(payloadText);
    std::string tampered = good;
    // Both texts have 13 characters, so the document stays well-formed JSON and only the signature
    // can be wrong. The search cannot hit the signature that comes first, because standard base64
    // has no hyphen.
    tampered.replace(tampered.find("cleanup-en-v9"), 13, "cleanup-en-v8");
    const auto rawSigned = R"({"signature":")" + encodeBase64(key.sign(payloadText)) + R"(","payload":)" + payloadText + "}";
    // The value is inserted as raw JSON and the result is properly signed, so a refusal comes from
    // the schema number and not from the signature.
    const auto schema = [&](const char* value) {
        return key.document(R"({"schema":)" + std::string(value) + R"(,"artifacts":[]})");
    };

    struct Case {
        const char* what;
        std::string document;
        std::string publicKey;
        ProModelManifest::Failure failure;
    };
    // The table also fixes which failure wins when several apply: a document without a signature
    // is malformed even if the key is unusable too. A key that decodes to 31 bytes is as
    // unacceptable as one that does not decode. The number in a Failure stays 0 except for an
    // unsupported schema, where it is the value read, including -1.
    const Case cases[] = {
        {"tampered value", tampered, key.publicBase64(), {K::badSignature, 0}},
        {"signed as written, not canonical", rawSigned, key.publicBase64(), {K::badSignature, 0}},
        {"another key", good, other.publicBase64(), {K::badSignature, 0}},
        {"not JSON", "{", key.publicBase64(), {K::malformed, 0}},
        {"no signature, bad key too", R"({"payload":{}})", "???", {K::malformed, 0}},
        {"number signature", R"({"payload":{},"signature":5})", key.publicBase64(), {K::malformed, 0}},
        {"signature not base64", R"({"payload":{},"signature":"a*b="})", key.publicBase64(), {K::malformed, 0}},
        {"no payload", R"({"signature":"AAAA"})", key.publicBase64(), {K::malformed, 0}},
        {"key not base64", good, "not*base64", {K::untrustedKey, 0}},
        {"key of 31 bytes", good, encodeBase64(std::string(31, 'k')), {K::untrustedKey, 0}},
        {"bare string payload", key.document(R"("text")"), key.publicBase64(), {K::malformed, 0}},
        {"artifact without files",
         key.document(R"({"schema":1,"artifacts":[{"id":"a","kind":"base","version":"v","baseURL":"https://h"}]})"),
         key.publicBase64(), {K::malformed, 0}},
        {"wrong type", key.document(R"({"schema":"1","artifacts":[]})"), key.publicBase64(), {K::malformed, 0}},
        {"schema 2", schema("2"), key.publicBase64(), {K::unsupportedSchema, 2}},
        {"negative schema", schema("-1"), key.publicBase64(), {K::unsupportedSchema, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = ProModelManifest::verify(c.document, c.publicKey);
        ASSERT_TRUE(std::holds_alternative<ProModelManifest::Failure>(result));
        EXPECT_EQ(std::get<ProModelManifest::Failure>(result), c.failure);
    }
    // Schema 0 is accepted as well as 1, so the limits lie just below 0 and just above 1.
    for (const char* accepted : {"0", "1"})
        EXPECT_TRUE(std::holds_alternative<ProModelManifest>(ProModelManifest::verify(schema(accepted), key.publicBase64())));
}

TEST(ProModelManifest, UnsafeFileNamesGiveNoCatalog)
{
    // Built directly, without a document or signature, which shows that catalog() checks file
    // names by itself. A name that climbs out of the folder voids the whole catalog; the file is
    // not simply left out.
    const ProModelManifest::Artifact artifact{"a", "adapter", "en", "v", "https://h", std::nullopt,
                                              {{"../../.bashrc", 1, "s"}}};
    EXPECT_EQ(artifact.catalog(), std::nullopt);
}

TEST(Base64, StrictStandardAlphabet)
{
    EXPECT_EQ(decodeBase64("aGk="), "hi");
    EXPECT_EQ(decodeBase64(""), "");
    // The bits that padding leaves over must be zero, so that each byte string has one text: "aaG="
    // would read as "aaE=" does, "aR==" as "aQ==".
    EXPECT_EQ(decodeBase64("aaE="), "i\xa1");
    EXPECT_EQ(decodeBase64("aQ=="), "i");
    // Besides leftover bits, these cover a length that is no multiple of four, padding in the
    // middle or at the front, a character outside the standard alphabet, a trailing space, and two
    // encoded texts joined together.
    for (const char* bad : {"aGk", "aG=k", "a-k=", "aGk= ", "=aGk", "aaG=", "aGl=", "aR==", "a/==", "aGk=aQ=="})
        EXPECT_EQ(decodeBase64(bad), std::nullopt) << bad;
    // Lengths 0 to 3 cover each padding case: one byte needs two signs, two bytes need one, three
    // need none. The last string gives its length explicitly, since a zero byte would otherwise
    // end it early.
    for (const std::string& bytes : {std::string(""), std::string("a"), std::string("ab"), std::string("abc"),
                                    std::string("\xff\x00\x10", 3)})
        EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
    // A raw Ed25519 public key is 32 bytes long, so this catches a built-in key that was cut short
    // or mistyped in length.
    EXPECT_EQ(decodeBase64(ProModelManifest::trustedPublicKey())->size(), 32u);
}

} // namespace
} // namespace orvane
