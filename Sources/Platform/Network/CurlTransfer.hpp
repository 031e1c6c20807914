#pragma once

// What the libcurl request and download share: handle ownership, the secure options every
// transfer gets, and the one multi loop that runs a transfer while watching its abort check.
// Internal to the network layer.

#include "Platform/Network/CurlHttpClient.hpp"

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace orvane::curl {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void initialiseOnce();

// https only (also for redirects), peer and host verified, no signals, the options' CA bundle.
void applySecureDefaults(CURL* easy, const CurlHttpOptions& options);

struct TransferEnd {
    CURLcode result = CURLE_OK;
    bool aborted = false; // the abort check answered true
};

// Runs the configured handle to its end. The loop wakes at the poll interval, so an abandoned
// transfer stops within it even while the server sends nothing (libcurl's progress callback,
// also watched, runs only about once a second then). Takes over the handle's progress callback.
TransferEnd runTransfer(CURL* easy, const HttpAbortCheck& shouldAbort, std::chrono::milliseconds pollInterval);

} // namespace orvane::curl
