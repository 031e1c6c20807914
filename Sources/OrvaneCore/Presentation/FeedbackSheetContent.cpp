/*
 * Turns the feedback feature's state into all that the sheet shows, and each edit into an action
 * for that feature. content() tries three middles in order: no address, thank you, then the form,
 * each with its own footer buttons. The edit helpers leave the draft they are given alone and wrap
 * an altered copy in FormChanged, so an edit shows only when content() is called again with a
 * state that holds it.
 */
#include "OrvaneCore/Presentation/FeedbackSheetContent.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"

namespace orvane {

std::string FeedbackSheetContent::noAddressText()
{
    return std::string("\"Write an email\" opens a message to ") + OrvaneBrand::supportAddress
        + " in your mail app, with your Orvane version and your system filled in. Suggestions, problems and praise all "
          "reach us there.";
}

// The orvane:: qualifier is needed: a plain title(kind) would find this member first and call
// itself without end.
std::string_view FeedbackSheetContent::title(FeedbackSubmission::Kind kind) { return orvane::title(kind); }

bool FeedbackSheetContent::isSendable(const FeedbackSubmission& feedback) { return feedback.isSendable(); }

FeedbackSheetContent FeedbackSheetContent::content(const FeedbackFeature::State& state)
{
    using Send = SendState;
    FeedbackSheetContent content;
    const FeedbackSubmission& feedback = state.form;
    for (auto kind : FeedbackSubmission::allKinds)
        content.kinds.emplace_back(kind, std::string(title(kind)));
    content.kind = feedback.kind;
    content.message = feedback.message;
    content.placeholderShown = feedback.message.empty();
    content.replyTo = feedback.replyTo;
    content.failed = state.send == Send::failed;
    // Told before anything is typed: a send could only fail.
    if (!state.hasAddress && state.send != Send::sent) {
        content.middle = Middle::noAddress;
        // Drops the failure copied from the state above, since this view has no Send button to try
        // again with.
        content.failed = false;
        content.buttons.push_back({Control::close, "Close", false, true, closed()});
        content.buttons.push_back({Control::email, "Write an email", true, true, std::nullopt});
        return content;
    }
    if (state.send == Send::sent) {
        content.middle = Middle::thankYou;
        // The same test as the upload's, so the line never promises a reply to an address not sent.
        content.replyLine = feedback.thankYouReplyLine();
        content.buttons.push_back({Control::close, "Close", true, true, closed()});
        return content;
    }
    const bool sending = state.send == Send::sending;
    content.buttons.push_back({Control::cancel, "Cancel", false, true, closed()});
    // While a send runs the button reads "Sending…" and is disabled, so a second tap cannot start
    // another; Cancel stays enabled throughout.
    content.buttons.push_back({Control::send, sending ? "Sending…" : "Send", true, isSendable(feedback) && !sending,
                               FeedbackFeature::Action(FeedbackFeature::SendTapped{})});
    return content;
}

FeedbackFeature::Action FeedbackSheetContent::kindChosen(const FeedbackSubmission& feedback, FeedbackSubmission::Kind kind)
{
    // Copying the draft first keeps the message and reply address typed so far.
    FeedbackSubmission changed = feedback;
    changed.kind = kind;
    return FeedbackFeature::FormChanged{std::move(changed)};
}

FeedbackFeature::Action FeedbackSheetContent::messageEdited(const FeedbackSubmission& feedback, const std::string& message)
{
    FeedbackSubmission changed = feedback;
    changed.message = message;
    return FeedbackFeature::FormChanged{std::move(changed)};
}

FeedbackFeature::Action FeedbackSheetContent::replyToEdited(const FeedbackSubmission& feedback, const std::string& replyTo)
{
    FeedbackSubmission changed = feedback;
    changed.replyTo = replyTo;
    return FeedbackFeature::FormChanged{std::move(changed)};
}

} // namespace orvane
