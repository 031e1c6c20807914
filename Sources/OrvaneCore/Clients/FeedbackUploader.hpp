#pragma once

// Sends a suggestion, a problem report or praise to the maker: one HTTPS POST of JSON to
// "/api/feedback" on the web host of the private upload configuration.

#include "Base/Json.hpp"
#include "OrvaneCore/Clients/SupportUploadConfiguration.hpp"
#include "Platform/Network/HttpClient.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace orvane {

struct FeedbackSubmission {
    enum class Kind { suggestion, problem, praise };
    static constexpr std::array<Kind, 3> allKinds{Kind::suggestion, Kind::problem, Kind::praise};

    Kind kind = Kind::suggestion;
    std::string message;
    std::string replyTo; // empty when the user gave no address

    // The message is not blank once white space and line breaks are trimmed.
    bool isSendable() const;
    // The reply-to trimmed of white space and line breaks; nothing when that leaves it empty. The
    // upload sends it and the thank-you line names it on the same test, so the line never
    // promises a reply the upload did not ask for.
    std::optional<std::string> replyAddress() const;
    // "We'll reply to <replyTo as typed> if there's something to say." when there is a reply address.
    std::optional<std::string> thankYouReplyLine() const;

    bool operator==(const FeedbackSubmission&) const = default;
};

std::string_view rawValue(FeedbackSubmission::Kind kind);
// "Suggestion", "Something's wrong", "Something you like".
std::string_view title(FeedbackSubmission::Kind kind);
// Exactly the three raw values.
std::optional<FeedbackSubmission::Kind> feedbackKind(std::string_view raw);
std::ostream& operator<<(std::ostream& out, const FeedbackSubmission& submission);

struct FeedbackUploader {
    static constexpr const char* path = "/api/feedback";
    static constexpr std::chrono::milliseconds timeout{15'000};

    // False without a request when the message is blank; else true on a 2xx answer. Blocks.
    std::function<bool(const FeedbackSubmission&)> send = unimplemented<bool>("FeedbackUploader.send", false);
    // Whether there is a feedback address to send to at all; without one every send would fail.
    std::function<bool()> hasAddress = unimplemented<bool>("FeedbackUploader.hasAddress", false);

    // "kind", the trimmed "message", "version", "os_version", and "reply_to" only when given.
    static Json body(const FeedbackSubmission& submission, std::string_view version, std::string_view osVersion);
    // "1.4 (87)", with "?" for a part the build lacks.
    static std::string versionText(const std::optional<std::string>& shortVersion,
                                   const std::optional<std::string>& build);

    static FeedbackUploader live(SupportUploadConfiguration configuration, HttpClient http);
    // The product folder's configuration over libcurl.
    static FeedbackUploader live();
    // Has an address, answers true at once and sends nothing.
    static FeedbackUploader inert();
};

template <>
struct DependencyKey<FeedbackUploader> {
    static FeedbackUploader liveValue() { return FeedbackUploader::live(); }
    static FeedbackUploader previewValue() { return FeedbackUploader::live(); }
    static FeedbackUploader testValue() { return FeedbackUploader::inert(); }
};

} // namespace orvane
