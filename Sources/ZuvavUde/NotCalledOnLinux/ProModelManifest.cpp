/*
 * Decodes a signed JSON list of model artifacts and returns it only after its signature verifies.
 * verify() drives the work: it parses the document, decodes signature and key from base64, checks
 * the signature over the payload's canonical text, then decodes the artifacts from that same text.
 * The decode helpers are all-or-nothing, so one bad entry rejects the whole manifest. base(),
 * adapter() and catalog() read a decoded payload, while toJson() and encodeBase64() cover the
 * opposite direction.
 */
#include "ZuvavUde/NotCalledOnLinux/ProModelManifest.hpp"

#include "Base/Json.hpp"

#include <openssl/evp.h>

#include <memory>

namespace orvane {

namespace {

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for a character outside the alphabet. That includes '=', so padding in a wrong place
// fails like any other bad character.
int sextet(char c)
{
    const auto at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Writes out only on success; on false the caller's value is untouched.
bool decodeFile(const Json& value, ProModelManifest::File& out)
{
    if (!value.is_object())
        return false;
    json::Reader reader(value);
    ProModelManifest::File file{reader.required<std::string>("name"), reader.required<std::int64_t>("bytes"),
                                reader.required<std::string>("sha256")};
    if (!reader.ok())
        return false;
    out = std::move(file);
    return true;
}

bool decodeArtifact(const Json& value, ProModelManifest::Artifact& out)
{
    if (!value.is_object())
        return false;
    json::Reader reader(value);
    ProModelManifest::Artifact artifact{.id = reader.required<std::string>("id"),
                                        .kind = reader.required<std::string>("kind"),
                                        .language = reader.optional<std::string>("language"),
                                        .version = reader.required<std::string>("version"),
                                        .baseURL = reader.required<std::string>("baseURL"),
                                        .requiresBase = reader.optional<std::string>("requiresBase"),
                                        .files = {}};
    const Json* files = reader.find("files");
    // An empty files array passes; a missing one or another JSON type does not.
    if (!reader.ok() || !files || !files->is_array())
        return false;
    for (const auto& element : *files) {
        ProModelManifest::File file;
        if (!decodeFile(element, file))
            return false;
        artifact.files.push_back(std::move(file));
    }
    out = std::move(artifact);
    return true;
}

std::optional<ProModelManifest::Payload> decodePayload(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    json::Reader reader(value);
    ProModelManifest::Payload payload{.schema = reader.required<std::int64_t>("schema"), .artifacts = {}};
    const Json* artifacts = reader.find("artifacts");
    if (!reader.ok() || !artifacts || !artifacts->is_array())
        return std::nullopt;
    for (const auto& element : *artifacts) {
        ProModelManifest::Artifact artifact;
        if (!decodeArtifact(element, artifact))
            return std::nullopt;
        payload.artifacts.push_back(std::move(artifact));
    }
    return payload;
}

} // namespace

bool ed25519Verify(std::string_view key, std::string_view signature, std::string_view message)
{
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()));
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so OpenSSL requires the digest argument to be null here.
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // OpenSSL can return 0 or a negative value on failure, so only an exact 1 counts as verified.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size())
        == 1;
}

namespace {

// Lets verify() report an unusable key as untrustedKey; ed25519Verify() alone would give the same
// false as for a wrong signature.
bool isEd25519PublicKey(const std::string& raw)
{
    if (raw.size() != 32)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));
    return pkey != nullptr;
}

} // namespace

// Decodes four characters at a time into a 24-bit number and cuts bytes from its top. Empty text
// gives an empty string, not a failure.
std::optional<std::string> decodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding is accepted only in the last two places of the final group. Its zero value
            // keeps the shifts below valid.
            if (c == '=' && last && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return std::nullopt;   // a character after padding
            values[j] = sextet(c);
            if (values[j] < 0)
                return std::nullopt;
        }
        // For "QQ==" the values 16, 16, 0, 0 give 0x410000, hence the single byte 0x41. "QR=="
        // gives 0x411000, whose low 16 bits are not zero, so it is refused.
        const unsigned triple = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        // The bits below the last whole byte must be zero, so every byte string has one text.
        if ((padding == 1 && (triple & 0xff) != 0) || (padding == 2 && (triple & 0xffff) != 0))
            return std::nullopt;
        out.push_back(static_cast<char>((triple >> 16) & 0xff));
        if (padding < 2)
            out.push_back(static_cast<char>((triple >> 8) & 0xff));
        if (padding < 1)
            out.push_back(static_cast<char>(triple & 0xff));
    }
    return out;
}

std::string encodeBase64(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned triple = 0;
        // The unsigned char cast stops bytes above 0x7f from sign-extending over the bits already
        // gathered. Missing bytes count as zero, which gives the zero spare bits decodeBase64()
        // insists on.
        for (std::size_t j = 0; j < 3; ++j)
            triple = (triple << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0);
        out.push_back(alphabet[(triple >> 18) & 63]);
        out.push_back(alphabet[(triple >> 12) & 63]);
        out.push_back(n > 1 ? alphabet[(triple >> 6) & 63] : '=');
        out.push_back(n > 2 ? alphabet[triple & 63] : '=');
    }
    return out;
}

// Uses the address as acceptedOverride() returns it, not the raw baseURL. Sizes and hashes are
// copied without a check here, and one unsafe file name discards the whole catalog.
std::optional<ProModelCatalog> ProModelManifest::Artifact::catalog() const
{
    const auto url = ProModelHost::acceptedOverride(baseURL);
    if (!url)
        return std::nullopt;
    ProModelCatalog result{version, *url, {}};
    for (const auto& file : files) {
        if (!ProModelFile::isSafeName(file.name))
            return std::nullopt;
        result.files.push_back(ProModelFile{file.name, file.bytes, file.sha256});
    }
    return result;
}

const std::string& ProModelManifest::defaultURL()
{
    static const std::string url = ProModelHost::defaultBaseURL() + "/cleanup/manifest.json";
    return url;
}

const std::string& ProModelManifest::trustedPublicKey()
{
    // The public half of the publisher's signing key. Not a secret; nothing verifies against any
    // other key.
    static const std::string key = "1XG5m3xVcE92qAcWloIMdlcoKevS1KPD5P7Cyr0hZhU=";
    return key;
}

// The order of the checks decides which failure is reported: a document without a readable
// signature is malformed even when the key is bad too.
std::variant<ProModelManifest, ProModelManifest::Failure> ProModelManifest::verify(std::string_view document,
                                                                                   std::string_view publicKey)
{
    const Failure malformed{FailureKind::malformed, 0};
    const auto parsed = json::parse(document);
    if (!parsed || !parsed->is_object())
        return malformed;
    const auto payload = parsed->find("payload");
    if (payload == parsed->end())
        return malformed;
    const auto signatureText = parsed->find("signature");
    if (signatureText == parsed->end() || !signatureText->is_string())
        return malformed;
    const auto signature = decodeBase64(signatureText->get<std::string>());
    if (!signature)
        return malformed;

    const auto key = decodeBase64(publicKey);
    if (!key || !isEd25519PublicKey(*key))
        return Failure{FailureKind::untrustedKey, 0};

    // An array gets as far as the signature check, but decodePayload() takes only an object, so
    // even a correctly signed array ends as malformed.
    if (!payload->is_object() && !payload->is_array())
        return malformed;
    // The signature covers this canonical text, not the received bytes, so white space and key
    // order in the document do not affect the result.
    const auto canonical = json::dumpCanonical(*payload);
    if (!canonical)
        return malformed;
    if (!ed25519Verify(*key, *signature, *canonical))
        return Failure{FailureKind::badSignature, 0};

    // Decoding the verified text itself, rather than the first parse, ties the returned values to
    // exactly what was signed.
    const auto reparsed = json::parse(*canonical);
    const auto decoded = reparsed ? decodePayload(*reparsed) : std::nullopt;
    if (!decoded)
        return malformed;
    // A negative schema is no version this reader knows either.
    if (decoded->schema > supportedSchema || decoded->schema < 0)
        return Failure{FailureKind::unsupportedSchema, decoded->schema};
    return ProModelManifest{*decoded};
}

// The first match in payload order wins if there are several. The pointer leads into this
// manifest's artifacts, so it must not outlive them or a change to that vector.
const ProModelManifest::Artifact* ProModelManifest::base() const
{
    for (const auto& artifact : payload.artifacts) {
        if (artifact.isBase())
            return &artifact;
    }
    return nullptr;
}

// The language must match exactly, including case, and an adapter without a language is never
// found. The pointer has the same lifetime limit as that of base().
const ProModelManifest::Artifact* ProModelManifest::adapter(std::string_view language) const
{
    for (const auto& artifact : payload.artifacts) {
        if (artifact.kind == "adapter" && artifact.language && *artifact.language == language)
            return &artifact;
    }
    return nullptr;
}

// Uses the same keys as decodePayload(), so the two must change together. An absent language or
// requiresBase is left out rather than written as null, which would change the text that gets
// signed.
Json toJson(const ProModelManifest::Payload& payload)
{
    Json artifacts = Json::array();
    for (const auto& artifact : payload.artifacts) {
        Json files = Json::array();
        for (const auto& file : artifact.files)
            files.push_back(Json{{"name", file.name}, {"bytes", file.bytes}, {"sha256", file.sha256}});
        Json object{{"id", artifact.id}, {"kind", artifact.kind}};
        if (artifact.language)
            object["language"] = *artifact.language;
        object["version"] = artifact.version;
        object["baseURL"] = artifact.baseURL;
        if (artifact.requiresBase)
            object["requiresBase"] = *artifact.requiresBase;
        object["files"] = std::move(files);
        artifacts.push_back(std::move(object));
    }
    return Json{{"schema", payload.schema}, {"artifacts", std::move(artifacts)}};
}

} // namespace orvane
