#pragma once

// The libcurl implementation of HttpDownloader.

#include "Platform/Network/CurlHttpClient.hpp"
#include "Platform/Network/HttpDownload.hpp"

namespace orvane {

HttpDownloader curlHttpDownloader(CurlHttpOptions options = {});

} // namespace orvane
