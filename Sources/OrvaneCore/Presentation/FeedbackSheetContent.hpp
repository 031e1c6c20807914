#pragma once

// What the feedback sheet shows for the feedback's draft and send state, and the action behind
// each of its controls. The sheet keeps nothing of its own: every edit carries the whole draft.

#include "OrvaneCore/Features/FeedbackFeature.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

struct FeedbackSheetContent {
    // noAddress: this build has nowhere to send feedback, so the form gives way to where to write.
    enum class Middle { form, thankYou, noAddress };
    // email opens the support mail in the user's mail app.
    enum class Control { cancel, send, close, email };

    struct Button {
        Control control = Control::cancel;
        std::string title;
        bool solid = false;
        bool enabled = true;
        std::optional<FeedbackFeature::Action> action; // nothing for "Write an email", which the view opens
        bool operator==(const Button&) const = default;
    };

    Middle middle = Middle::form;
    // Form.
    std::vector<std::pair<FeedbackSubmission::Kind, std::string>> kinds;
    FeedbackSubmission::Kind kind = FeedbackSubmission::Kind::suggestion;
    std::string message;
    bool placeholderShown = true;
    std::string replyTo;
    // Thank-you view: the reply line, only when an address was given.
    std::optional<std::string> replyLine;
    // Footer.
    bool failed = false;
    std::vector<Button> buttons;

    bool operator==(const FeedbackSheetContent&) const = default;

    static constexpr const char* titleText = "Send feedback";
    static constexpr const char* placeholderText = "What would make Orvane better?";
    static constexpr const char* replyToPlaceholder = "Email, only if you'd like a reply";
    static constexpr const char* privacyNote =
        "Optional — leaving it blank still sends the message. Along with what you write we send your Orvane "
        "version and your Linux version (distribution and kernel), and nothing else. Never anything you've "
        "dictated.";
    static constexpr const char* thankYouText = "Thank you — it arrived.";
    static constexpr const char* noAddressTitle = "Feedback goes by email from this copy of Orvane.";

    static constexpr const char* failureText = "Couldn't send — your message is still here. Try again?";

    // Sheet measurements, in points.
    static constexpr double width = 520;
    static constexpr double cornerRadius = 14;
    static constexpr double editorHeight = 130;
    static constexpr double editorRadius = 8;
    // The black veil over the window, the same in light and dark.
    static constexpr double veilOpacity = 0.28;

    // Where to write instead, with the brand's support address.
    static std::string noAddressText();

    static std::string_view title(FeedbackSubmission::Kind kind);
    // A message that is more than white space and line breaks.
    static bool isSendable(const FeedbackSubmission& feedback);
    static FeedbackSheetContent content(const FeedbackFeature::State& state);

    // The draft with one field replaced, as the controls send it.
    static FeedbackFeature::Action kindChosen(const FeedbackSubmission& feedback, FeedbackSubmission::Kind kind);
    static FeedbackFeature::Action messageEdited(const FeedbackSubmission& feedback, const std::string& message);
    static FeedbackFeature::Action replyToEdited(const FeedbackSubmission& feedback, const std::string& replyTo);
    static FeedbackFeature::Action closed() { return FeedbackFeature::SetShowing{false}; }
};

} // namespace orvane
