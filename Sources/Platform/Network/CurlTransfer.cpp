/*
 * Holds what the request and download clients share: starting libcurl, the TLS rules and a
 * blocking transfer loop that can be aborted. runTransfer drives a caller's easy handle through a
 * temporary multi handle, so it can ask shouldAbort between steps even when no data flows.
 */
#include "Platform/Network/CurlTransfer.hpp"

#include <algorithm>
#include <mutex>

namespace orvane::curl {

namespace {

struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

struct AbortContext {
    const HttpAbortCheck* shouldAbort = nullptr;
    bool aborted = false;
};

int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* context = static_cast<AbortContext*>(user);
    if (context->shouldAbort && *context->shouldAbort && (*context->shouldAbort)()) {
        context->aborted = true;
        // Non-zero makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
        return 1;
    }
    return 0;
}

} // namespace

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void applySecureDefaults(CURL* easy, const CurlHttpOptions& options)
{
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caBundlePath)
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caBundlePath->c_str());
    // Keeps libcurl from using signals for timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

TransferEnd runTransfer(CURL* easy, const HttpAbortCheck& shouldAbort, std::chrono::milliseconds pollInterval)
{
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        return {CURLE_FAILED_INIT, false};
    AbortContext context{&shouldAbort, false};
    // Without this libcurl never calls the progress function.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &context);
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
        return {CURLE_FAILED_INIT, false};

    // At least 1, since a wait of 0 would turn the loop into a busy one: 0 becomes 1, 20 stays 20.
    const int pollMilliseconds = static_cast<int>(std::max<long long>(1, pollInterval.count()));
    TransferEnd end;
    bool done = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            end.result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                end.result = message->data.result;
                done = true;
            }
        }
        // A finished transfer wins over an abort asked for at the same moment.
        if (done)
            break;
        if (shouldAbort && shouldAbort()) {
            context.aborted = true;
            end.result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, pollMilliseconds, nullptr);
    }
    // The easy handle must leave the multi handle before that is cleaned up on return.
    curl_multi_remove_handle(multi.get(), easy);
    end.aborted = context.aborted;
    return end;
}

} // namespace orvane::curl
