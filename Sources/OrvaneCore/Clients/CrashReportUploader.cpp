/*
 * Builds the JSON for one crash report and posts it through the shared support upload call. The
 * configuration and HTTP client are captured when the sender is made, so a later send needs just
 * the report and its two optional texts. The inert sender takes the same arguments but makes no
 * request.
 */
#include "OrvaneCore/Clients/CrashReportUploader.hpp"

#include "Platform/Network/CurlHttpClient.hpp"

#include <algorithm>

namespace orvane {

Json CrashReportUploader::body(const CrashReportSummary& report, const std::optional<std::string>& stage,
                               const std::optional<std::string>& note)
{
    Json frames = Json::array();
    // Stops at the shorter of the two bounds: of 55 frames, indices 0 to 39 are copied, and of 3
    // all are. A report without frames still sends "frames", as an empty array.
    for (std::size_t i = 0; i < std::min(report.frames.size(), frameLimit); ++i)
        frames.push_back(report.frames[i]);
    Json object = {{"version", report.version}, {"exception", report.exception}, {"frames", std::move(frames)}};
    if (stage)
        object["stage"] = *stage;
    if (note)
        object["note"] = *note;
    return object;
}

CrashReportUploader CrashReportUploader::live(SupportUploadConfiguration configuration, HttpClient http)
{
    return {.send = [configuration = std::move(configuration), http = std::move(http)](
                        const CrashReportSummary& report, const std::optional<std::string>& stage,
                        const std::optional<std::string>& note) {
        return postSupportJson(configuration, path, body(report, stage, note), timeout, http);
    }};
}

CrashReportUploader CrashReportUploader::live()
{
    return live(SupportUploadConfiguration::productFolderFile(), curlHttpClient());
}

CrashReportUploader CrashReportUploader::inert()
{
    return {.send = [](const CrashReportSummary&, const std::optional<std::string>&,
                       const std::optional<std::string>&) { return false; }};
}

} // namespace orvane
