/*
 * Downloads one HTTPS body into a file and reports the status, byte count and digest, or a typed
 * failure. libcurl hands each piece to writeBody, which asks whether to abort and passes it to
 * BodySink; the sink opens the file at the first piece, enforces the size cap and writes through
 * DigestingFile. Once the transfer ends, perform sorts out why, and only after success does it
 * call the sink's finish and then read the digest.
 */
#include "Platform/Network/CurlHttpDownload.hpp"

#include "Platform/Network/DigestingFile.hpp"

#include "Platform/Network/CurlTransfer.hpp"

namespace orvane {

namespace {

// The body's way from libcurl's write callback to the file, opened only once the status says the
// body is wanted.
class BodySink {
public:
    // Keeps references to the request and handlers, so both must outlive the sink; perform holds
    // them for the whole call.
    BodySink(CURL* easy, const HttpDownloadRequest& request, const HttpDownloadHandlers& handlers)
        : easy_(easy), request_(request), handlers_(handlers), file_(request.chunkBytes)
    {
    }

    // False stops the transfer; failure() then says why.
    bool accept(const char* data, std::size_t size)
    {
        // Comes first, so the body of an error answer never reaches the file or the byte count.
        if (!ensureOpen())
            return false;
        // Checked before writing, so a piece that would cross the cap is dropped whole: with a cap
        // of 100 and 90 received, 16 more make 106 and nothing of them is stored. A total equal to
        // the cap passes.
        if (request_.maximumBytes && received_ + static_cast<std::int64_t>(size) > *request_.maximumBytes) {
            failure_ = HttpDownloadFailure{HttpDownloadFailure::Kind::tooLarge, 0,
                                           "The server sent more than the expected size."};
            return false;
        }
        received_ += static_cast<std::int64_t>(size);
        if (auto error = file_.append(data, size, handlers_.chunkWritten)) {
            failure_ = HttpDownloadFailure{HttpDownloadFailure::Kind::writeFailed, 0, *error};
            return false;
        }
        return true;
    }

    // After a transfer that ended well: the rest of the body and the close.
    std::optional<HttpDownloadFailure> finish()
    {
        // An empty body may never reach accept, so the status check and the opening of the file
        // then happen here.
        if (!ensureOpen())
            return failure_;
        if (auto error = file_.finish())
            return HttpDownloadFailure{HttpDownloadFailure::Kind::writeFailed, 0, *error};
        return std::nullopt;
    }

    const std::optional<HttpDownloadFailure>& failure() const { return failure_; }
    long status() const
    {
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    std::int64_t received() const { return received_; }
    std::string digest() { return file_.digest(); }

private:
    // Opens the file once, on a 2xx status: 206 passes, 304 and 404 fail. The first failure is
    // kept, and later calls return false without trying again.
    bool ensureOpen()
    {
        if (file_.isOpen())
            return true;
        if (failure_)
            return false;
        const long code = status();
        if (code < 200 || code > 299) {
            failure_ = HttpDownloadFailure{HttpDownloadFailure::Kind::httpStatus, code,
                                           "The server returned " + std::to_string(code) + "."};
            return false;
        }
        if (auto error = file_.open(request_.file)) {
            failure_ = HttpDownloadFailure{HttpDownloadFailure::Kind::cannotOpenFile, 0, *error};
            return false;
        }
        return true;
    }

    CURL* easy_;
    const HttpDownloadRequest& request_;
    const HttpDownloadHandlers& handlers_;
    DigestingFile file_;
    std::int64_t received_ = 0;
    std::optional<HttpDownloadFailure> failure_;
};

struct TransferContext {
    BodySink* sink = nullptr;
    const HttpAbortCheck* shouldAbort = nullptr;
    bool aborted = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* context = static_cast<TransferContext*>(user);
    // Asking here as well as in runTransfer keeps a piece that arrives after a cancel out of the
    // file. Returning 0 shows up as a write error, so the flag records the real cause.
    if (context->shouldAbort && *context->shouldAbort && (*context->shouldAbort)()) {
        context->aborted = true;
        return 0;
    }
    return context->sink->accept(data, size * count) ? size * count : 0;
}

HttpDownloadFailure transferFailure(CURLcode code, const char* detail)
{
    if (code == CURLE_OPERATION_TIMEDOUT)
        return {HttpDownloadFailure::Kind::timedOut, 0, "The download timed out."};
    std::string description = curl_easy_strerror(code);
    if (detail && *detail)
        description += std::string(": ") + detail;
    return {HttpDownloadFailure::Kind::transport, 0, description};
}

HttpDownloadOutcome perform(const HttpDownloadRequest& request, const HttpDownloadHandlers& handlers,
                            const CurlHttpOptions& options)
{
    const auto url = absoluteHttpsURL(request.url);   // also starts libcurl once
    if (!url)
        return HttpDownloadFailure{HttpDownloadFailure::Kind::invalidURL, 0,
                                   "The address is not an absolute https address."};
    if (request.chunkBytes == 0)
        return HttpDownloadFailure{HttpDownloadFailure::Kind::invalidURL, 0, "The chunk size is zero."};

    curl::Easy easy(curl_easy_init());
    if (!easy)
        return HttpDownloadFailure{HttpDownloadFailure::Kind::transport, 0, "The network library could not start."};

    CURL* h = easy.get();
    BodySink sink(h, request, handlers);
    TransferContext context{&sink, &handlers.shouldAbort, false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url->c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl::applySecureDefaults(h, options);
    // Unlike the plain client, redirects are followed; the defaults set above keep them on https.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.maximumRedirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    // Less than one byte per second for the stall time, counted in whole seconds, ends the
    // transfer as a timeout. No limit on total time is set, so a slow but moving download may run
    // on.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallTimeout.count()));
    // A declared length past the cap is refused before any byte is written.
    if (request.maximumBytes)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*request.maximumBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    const curl::TransferEnd end = curl::runTransfer(h, handlers.shouldAbort, options.abortPollInterval);
    // The order gives the true cause: a stop by writeBody also yields an error code in end.result,
    // so the abort flags and the sink's failure are read before that code.
    if (context.aborted || end.aborted)
        return HttpDownloadFailure{HttpDownloadFailure::Kind::cancelled, 0, "The download was cancelled."};
    if (sink.failure())
        return *sink.failure();
    if (end.result == CURLE_FILESIZE_EXCEEDED)
        return HttpDownloadFailure{HttpDownloadFailure::Kind::tooLarge, 0,
                                   "The server sent more than the expected size."};
    if (end.result != CURLE_OK)
        return transferFailure(end.result, errorBuffer);
    if (auto failure = sink.finish())
        return *failure;
    return HttpDownloadResult{sink.status(), sink.received(), sink.digest()};
}

} // namespace

HttpDownloader curlHttpDownloader(CurlHttpOptions options)
{
    return HttpDownloader{.download = [options = std::move(options)](const HttpDownloadRequest& request,
                                                                      const HttpDownloadHandlers& handlers) {
        return perform(request, handlers, options);
    }};
}

} // namespace orvane
