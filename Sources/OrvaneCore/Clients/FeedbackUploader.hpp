#pragma once

// Sends a suggestion, a problem report or praise to the maker.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace orvane {

struct FeedbackSubmission {
    enum class Kind { suggestion, problem, praise };

    Kind kind = Kind::suggestion;
    std::string message;
    std::string replyTo; // empty when the user gave no address

    bool operator==(const FeedbackSubmission&) const = default;
};

std::string_view rawValue(FeedbackSubmission::Kind kind);
std::ostream& operator<<(std::ostream& out, const FeedbackSubmission& submission);

struct FeedbackUploader {
    // False without a request when the message is blank; else true on a 2xx answer. Blocks.
    std::function<bool(const FeedbackSubmission&)> send = unimplemented<bool>("FeedbackUploader.send", false);

    static FeedbackUploader unavailable()
    {
        return {.send = [](const FeedbackSubmission&) { return false; }};
    }
};

template <>
struct DependencyKey<FeedbackUploader> {
    static FeedbackUploader liveValue() { return FeedbackUploader::unavailable(); }
    static FeedbackUploader previewValue() { return {.send = [](const FeedbackSubmission&) { return true; }}; }
    static FeedbackUploader testValue() { return FeedbackUploader{}; }
};

} // namespace orvane
