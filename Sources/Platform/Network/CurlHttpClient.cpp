/*
 * Runs one blocking HTTPS request per send call and returns either the status with the body or a
 * typed failure. The address is checked first, then the headers are built, an easy handle is
 * configured and curl::runTransfer drives it while appendBody collects the answer. Each call owns
 * its handle, header list and body buffer, so calls share only the options, which are read and not
 * changed. Redirects are not followed, and an HTTP error status counts as a response, not a
 * failure.
 */
#include "Platform/Network/CurlHttpClient.hpp"

#include "Platform/Network/CurlTransfer.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

namespace {

struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;
using curl::Easy;
using curl::Slist;

// Shared between perform and appendBody through libcurl's user pointer; tooLarge records why the
// callback stopped, which the CURLcode alone does not tell.
struct BodyContext {
    std::string body;
    std::optional<std::size_t> limit;
    bool tooLarge = false;
};

// Answering fewer bytes than given makes libcurl end the transfer, so a body past the limit
// stops at once instead of growing until memory runs out.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* context = static_cast<BodyContext*>(user);
    const std::size_t bytes = size * count;
    // Subtracting keeps the sum from overflowing, and the min keeps the difference from wrapping
    // below zero. With a limit of 10 and 8 bytes held, 2 more are accepted and 3 are refused, as 3
    // > 10 - 8.
    if (context->limit && bytes > *context->limit - std::min(*context->limit, context->body.size())) {
        context->tooLarge = true;
        return 0;
    }
    context->body.append(data, bytes);
    return bytes;
}

HttpFailure failureFor(CURLcode code, const char* detail, bool aborted)
{
    if (aborted || code == CURLE_ABORTED_BY_CALLBACK)
        return {HttpFailure::Kind::cancelled, "The request was cancelled."};
    if (code == CURLE_OPERATION_TIMEDOUT)
        return {HttpFailure::Kind::timedOut, "The request timed out."};
    std::string description = curl_easy_strerror(code);
    if (detail && *detail)
        description += std::string(": ") + detail;
    return {HttpFailure::Kind::transport, description};
}

HttpResult perform(const HttpRequest& request, const HttpAbortCheck& shouldAbort, const CurlHttpOptions& options)
{
    const auto url = absoluteHttpsURL(request.url);
    if (!url)
        return HttpFailure{HttpFailure::Kind::invalidURL, "The address is not an absolute https address."};

    Easy easy(curl_easy_init());
    if (!easy)
        return HttpFailure{HttpFailure::Kind::transport, "The network library could not start."};

    Slist headers;
    for (const auto& [name, value] : request.headers) {
        // A line break inside a header would start a header of its own.
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            return HttpFailure{HttpFailure::Kind::invalidHeader, "A request header holds a line break."};
        const std::string line = name + ": " + value;
        curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
        if (!appended)
            return HttpFailure{HttpFailure::Kind::transport, "Out of memory."};
        // Once the list holds an entry, appending returns the same head, so reset without release
        // would free the list just extended. When appending fails, headers still owns the old list
        // and frees it.
        headers.release();
        headers.reset(appended);
    }
    // libcurl adds "Expect: 100-continue" to larger posts, which costs a round trip for nothing.
    if (curl_slist* appended = curl_slist_append(headers.get(), "Expect:")) {
        headers.release();
        headers.reset(appended);
    }

    BodyContext body{{}, request.responseSizeLimit, false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url->c_str());
    curl::applySecureDefaults(h, options);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Replaces only the method word; the body options below decide whether libcurl sends a body.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || !request.body.empty()) {
        // libcurl keeps this pointer without copying, so the request must outlive the transfer.
        // The explicit size lets the body hold zero bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    // A declared length past the limit is refused before the body is read at all.
    if (request.responseSizeLimit)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*request.responseSizeLimit));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    const curl::TransferEnd end = curl::runTransfer(h, shouldAbort, options.abortPollInterval);
    // Tested before the general case because a refusal by appendBody reaches here as a plain write
    // error.
    if (body.tooLarge || end.result == CURLE_FILESIZE_EXCEEDED)
        return HttpFailure{HttpFailure::Kind::tooLarge,
                           "The answer is larger than " + std::to_string(request.responseSizeLimit.value_or(0)) + " bytes."};
    if (end.result != CURLE_OK)
        return failureFor(end.result, errorBuffer, end.aborted);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{status, std::move(body.body)};
}

} // namespace

std::optional<std::string> absoluteHttpsURL(std::string_view text)
{
    curl::initialiseOnce();
    Url handle(curl_url());
    if (!handle)
        return std::nullopt;
    const std::string input(text);
    // Without a default scheme, a relative or scheme-less text fails to parse.
    if (curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    char* full = nullptr;
    std::optional<std::string> result;
    // The order matters: scheme and host are read only after their calls succeeded. A part not
    // fetched stays null, which curl_free accepts.
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
        && curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK
        && curl_url_get(handle.get(), CURLUPART_URL, &full, 0) == CURLUE_OK && std::string_view(scheme) == "https"
        && *host != '\0')
        result = std::string(full);
    curl_free(scheme);
    curl_free(host);
    curl_free(full);
    return result;
}

HttpClient curlHttpClient(CurlHttpOptions options)
{
    curl::initialiseOnce();
    // The closure owns the options, so the client may outlive the caller's copy.
    return HttpClient{.send = [options = std::move(options)](const HttpRequest& request,
                                                              const HttpAbortCheck& shouldAbort) {
        return perform(request, shouldAbort, options);
    }};
}

} // namespace orvane
