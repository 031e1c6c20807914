#pragma once

// Streaming downloads into a file. Like requests, only absolute https addresses are fetched and
// TLS is always verified; redirects are followed, but only to https. The body is written in
// chunks and hashed with SHA-256 as it arrives, never held whole, and a body that passes the
// request's size cap is aborted so a host cannot fill the disk.

#include "Platform/Network/HttpClient.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace orvane {

struct HttpDownloadRequest {
    std::string url;
    // Created (or truncated) with mode 0600 once the answer's status is 2xx; never before.
    std::filesystem::path file;
    // The body may not pass this many bytes.
    std::optional<std::int64_t> maximumBytes = std::nullopt;
    // Bytes gathered before each hash-and-write.
    std::size_t chunkBytes = 1'048'576;
    std::chrono::milliseconds connectTimeout{30'000};
    // A transfer that receives nothing for this long has stalled.
    std::chrono::seconds stallTimeout{60};
    long maximumRedirects = 5;
};

struct HttpDownloadResult {
    long statusCode = 0;
    std::int64_t bytes = 0;
    // Of the whole body, 64 lower-case hexadecimal characters.
    std::string sha256;

    bool operator==(const HttpDownloadResult&) const = default;
};

struct HttpDownloadFailure {
    enum class Kind {
        invalidURL,
        cancelled,       // the abort check answered true
        timedOut,
        transport,       // no connection, TLS refused, a redirect to a scheme other than https, …
        httpStatus,      // the final answer's status is outside 200...299; its body is not read
        cannotOpenFile,  // the file could not be created for writing
        writeFailed,     // writing or closing the file failed
        tooLarge,        // the body passed maximumBytes
    };
    Kind kind = Kind::transport;
    long statusCode = 0;
    std::string description;

    bool operator==(const HttpDownloadFailure&) const = default;
};

using HttpDownloadOutcome = std::variant<HttpDownloadResult, HttpDownloadFailure>;

struct HttpDownloadHandlers {
    // After each chunk has been hashed and written, with the body bytes received so far.
    std::function<void(std::int64_t receivedBytes)> chunkWritten = {};
    // Polled while the download runs; true aborts it.
    HttpAbortCheck shouldAbort = {};
};

struct HttpDownloader {
    std::function<HttpDownloadOutcome(const HttpDownloadRequest& request, const HttpDownloadHandlers& handlers)>
        download;
};

} // namespace orvane
