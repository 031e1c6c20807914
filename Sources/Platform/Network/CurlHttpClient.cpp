#include "Platform/Network/CurlHttpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <mutex>

namespace orvane {

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;
using Url = std::unique_ptr<CURLU, UrlDeleter>;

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
    if (context->limit && bytes > *context->limit - std::min(*context->limit, context->body.size())) {
        context->tooLarge = true;
        return 0;
    }
    context->body.append(data, bytes);
    return bytes;
}

struct AbortContext {
    const HttpAbortCheck* shouldAbort = nullptr;
    bool aborted = false;
};

int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* context = static_cast<AbortContext*>(user);
    if (context->shouldAbort && *context->shouldAbort && (*context->shouldAbort)()) {
        context->aborted = true;
        return 1;
    }
    return 0;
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
    Multi multi(curl_multi_init());
    if (!easy || !multi)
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
    AbortContext abortContext{&shouldAbort, false};
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url->c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caBundlePath)
        curl_easy_setopt(h, CURLOPT_CAINFO, options.caBundlePath->c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || !request.body.empty()) {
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
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &abortContext);

    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        return HttpFailure{HttpFailure::Kind::transport, "The network library could not start the request."};

    // The multi loop wakes at the poll interval, so an abandoned request stops within it even
    // while the server sends nothing (the progress callback alone runs only about once a second).
    const int pollMilliseconds = static_cast<int>(std::max<long long>(1, options.abortPollInterval.count()));
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (shouldAbort && shouldAbort()) {
            abortContext.aborted = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, pollMilliseconds, nullptr);
    }
    curl_multi_remove_handle(multi.get(), h);

    if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return HttpFailure{HttpFailure::Kind::tooLarge,
                           "The answer is larger than " + std::to_string(request.responseSizeLimit.value_or(0)) + " bytes."};
    if (result != CURLE_OK)
        return failureFor(result, errorBuffer, abortContext.aborted);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{status, std::move(body.body)};
}

} // namespace

std::optional<std::string> absoluteHttpsURL(std::string_view text)
{
    initialiseCurlOnce();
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
    initialiseCurlOnce();
    return HttpClient{.send = [options = std::move(options)](const HttpRequest& request,
                                                              const HttpAbortCheck& shouldAbort) {
        return perform(request, shouldAbort, options);
    }};
}

} // namespace orvane
