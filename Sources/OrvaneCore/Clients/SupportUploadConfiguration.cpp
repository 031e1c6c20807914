/*
 * Turns a configuration source into an https endpoint and posts one JSON body to it. A source is a
 * closure that yields a JSON object, so the values are asked for at the moment of sending.
 * endpoint() reads them, checks the host and joins the path, and postSupportJson() sends nothing
 * unless that succeeded. Failures along the way collapse into an empty object, an empty optional
 * or false.
 */
#include "OrvaneCore/Clients/SupportUploadConfiguration.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/ProductFolder.hpp"
#include "Base/Text.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/Cancellation.hpp"

#include <cerrno>

namespace orvane {

namespace {

constexpr std::size_t configurationSizeLimit = 64 * 1024;
// Only the status counts; a body past this is not worth holding.
constexpr std::size_t answerSizeLimit = 64 * 1024;

const Logger& logger()
{
    static const Logger log("support");
    return log;
}

} // namespace

SupportUploadConfiguration SupportUploadConfiguration::file(std::filesystem::path path)
{
    return {.values = [path = std::move(path)]() -> Json {
        auto read = readPrivateFileReportingError(path, configurationSizeLimit);
        if (auto* failure = std::get_if<FileError>(&read)) {
            // Only this failure is logged, since the user can put it right; a missing or
            // unreadable file is the ordinary case of no uploads and stays quiet.
            if (failure->code == EPERM)
                logger().notice("Crash and feedback uploads are off: their configuration file is accessible to "
                                "other users; make it private with chmod 600.");
            return Json::object();
        }
        auto parsed = json::parse(std::get<std::string>(read));
        if (!parsed || !parsed->is_object())
            return Json::object();
        return *parsed;
    }};
}

SupportUploadConfiguration SupportUploadConfiguration::productFolderFile()
{
    // Folder and file are both resolved inside the closure, so a call sees the environment and
    // contents of that moment.
    return {.values = [] { return file(productFolderPath(FolderEnvironment::current()) / fileName).values(); }};
}

SupportUploadConfiguration SupportUploadConfiguration::fixed(Json values)
{
    return {.values = [values = std::move(values)] { return values; }};
}

std::optional<std::string> SupportUploadConfiguration::endpoint(std::string_view path) const
{
    const Json all = values ? values() : Json::object();
    if (!all.is_object())
        return std::nullopt;
    const auto found = all.find(webHostKey);
    if (found == all.end() || !found->is_string())
        return std::nullopt;
    const auto host = absoluteHttpsURL(text::trimmed(found->get<std::string>()));
    // The path is appended as plain text, so after a ? or # it would become part of the query or
    // fragment.
    if (!host || host->find_first_of("?#") != std::string::npos)
        return std::nullopt;
    std::string base = *host;
    // A host ending in "/base//" joined with "/api/crash" ends in "/base/api/crash", without
    // doubled slashes.
    while (base.ends_with('/'))
        base.pop_back();
    return absoluteHttpsURL(base + std::string(path));
}

bool postSupportJson(const SupportUploadConfiguration& configuration, std::string_view path, const Json& body,
                     std::chrono::milliseconds timeout, const HttpClient& http)
{
    const auto url = configuration.endpoint(path);
    if (!url || !http.send)
        return false;
    const auto bytes = json::dumpCompact(body);
    if (!bytes)
        return false;
    HttpRequest request;
    request.url = *url;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = *bytes;
    request.timeout = timeout;
    request.responseSizeLimit = answerSizeLimit;
    // Fetched before the send and captured by value, so the poll does not depend on which thread
    // asks.
    const CancellationToken token = currentCancellation();
    const HttpResult result = http.send(request, [token] { return token.isCancelled(); });
    const auto* response = std::get_if<HttpResponse>(&result);
    return response && response->statusCode >= 200 && response->statusCode <= 299;
}

} // namespace orvane
