/*
 * Checks a feedback entry, turns it into JSON and posts it through the shared support upload call.
 * The sender and the address check are built from the same configuration and path, so they ask
 * about the same endpoint. The entry's own methods decide whether it can be sent and whether a
 * reply address goes with it.
 */
#include "OrvaneCore/Clients/FeedbackUploader.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "Platform/Network/CurlHttpClient.hpp"

namespace orvane {

bool FeedbackSubmission::isSendable() const { return !text::trimmed(message).empty(); }

std::optional<std::string> FeedbackSubmission::replyAddress() const
{
    // Spaces alone count as no address, so both the upload and the thank-you line leave it out.
    auto trimmed = text::trimmed(replyTo);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

std::optional<std::string> FeedbackSubmission::thankYouReplyLine() const
{
    if (!replyAddress())
        return std::nullopt;
    return "We'll reply to " + replyTo + " if there's something to say.";
}

std::string_view rawValue(FeedbackSubmission::Kind kind)
{
    switch (kind) {
    case FeedbackSubmission::Kind::suggestion: return "suggestion";
    case FeedbackSubmission::Kind::problem: return "problem";
    case FeedbackSubmission::Kind::praise: return "praise";
    }
    return "suggestion";
}

std::string_view title(FeedbackSubmission::Kind kind)
{
    switch (kind) {
    case FeedbackSubmission::Kind::suggestion: return "Suggestion";
    case FeedbackSubmission::Kind::problem: return "Something's wrong";
    case FeedbackSubmission::Kind::praise: return "Something you like";
    }
    return "Suggestion";
}

std::optional<FeedbackSubmission::Kind> feedbackKind(std::string_view raw)
{
    // Compares against rawValue, so a new kind is recognised only once it is in allKinds too. Case
    // matters: "Praise" gives nothing.
    for (const auto kind : FeedbackSubmission::allKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const FeedbackSubmission& submission)
{
    // Prints the size of the message and whether a reply-to was typed, not the texts themselves,
    // so the user's words and address stay out of any output made with it.
    return out << "FeedbackSubmission(" << rawValue(submission.kind) << ", " << submission.message.size()
               << " bytes, replyTo " << (submission.replyTo.empty() ? "none" : "given") << ")";
}

Json FeedbackUploader::body(const FeedbackSubmission& submission, std::string_view version, std::string_view osVersion)
{
    Json object = {{"kind", rawValue(submission.kind)},
                   {"message", text::trimmed(submission.message)},
                   {"version", version},
                   {"os_version", osVersion}};
    if (auto reply = submission.replyAddress())
        object["reply_to"] = *reply;
    return object;
}

std::string FeedbackUploader::versionText(const std::optional<std::string>& shortVersion,
                                          const std::optional<std::string>& build)
{
    // Each part falls back on its own: a missing short version with build 87 gives "? (87)".
    return shortVersion.value_or("?") + " (" + build.value_or("?") + ")";
}

FeedbackUploader FeedbackUploader::live(SupportUploadConfiguration configuration, HttpClient http)
{
    // The configuration is copied here because the address check below captures it as well; moving
    // it would leave that second closure with a moved-from value. The HTTP client has only this
    // one user and can be moved.
    return {.send = [configuration, http = std::move(http)](const FeedbackSubmission& submission) {
                if (!submission.isSendable())
                    return false;
                const Json object = body(submission, versionText(OrvaneBrand::shortVersion(), OrvaneBrand::buildNumber()),
                                         OrvaneBrand::systemLine());
                return postSupportJson(configuration, path, object, timeout, http);
            },
            .hasAddress = [configuration] { return configuration.endpoint(path).has_value(); }};
}

FeedbackUploader FeedbackUploader::live()
{
    return live(SupportUploadConfiguration::productFolderFile(), curlHttpClient());
}

FeedbackUploader FeedbackUploader::inert()
{
    // Reports success, unlike the inert crash uploader, so code that runs on the test value
    // follows its success path without a network.
    return {.send = [](const FeedbackSubmission&) { return true; }, .hasAddress = [] { return true; }};
}

} // namespace orvane
