/*
 * Reduces the feedback sheet's actions. An edit replaces the form, a tap hands a copy of it to an
 * upload effect, and the effect answers with UploadFinished, which settles the send as sent or
 * failed. The draft number links the two halves: both sending and discarding raise it, so an
 * answer counts only while its number is still the current one.
 */
#include "OrvaneCore/Features/FeedbackFeature.hpp"

#include "Store/Store.hpp"

namespace orvane {

namespace {

using Feature = FeedbackFeature;
using State = Feature::State;
using Action = Feature::Action;
using E = Effect<Action>;

// Leaves showing and hasAddress alone. Raising the draft number disowns an upload still running: a
// send from draft 4 is tagged 5, closing the sheet makes the draft 6, and the answer tagged 5 is
// then ignored.
void reset(State& state)
{
    state.form = FeedbackSubmission{};
    state.send = SendState::idle;
    ++state.draft;
}

E send(State& state)
{
    if (!state.form.isSendable())
        return E::none();
    // A failed send passes this check, so tapping again retries it. A sent form does not, so a
    // second tap cannot upload it twice.
    if (state.send == SendState::sending || state.send == SendState::sent)
        return E::none();
    state.send = SendState::sending;
    const std::uint64_t tag = ++state.draft;
    // The form is captured by value because the user may go on editing the state's form while the
    // upload runs.
    return E::run([form = state.form, tag](Send<Action> send) {
        send(Feature::UploadFinished{dependency<FeedbackUploader>().send(form), tag});
    });
}

} // namespace

Effect<Action> FeedbackFeature::reduce(State& state, const Action& action)
{
    return std::visit(
        overloaded{
            [&](const SetShowing& set) {
                state.showing = set.showing;
                if (set.showing)
                    state.hasAddress = dependency<FeedbackUploader>().hasAddress();
                // Closing discards the draft whatever its send state, even during an upload.
                // Opening keeps the form unless it was already sent.
                if (!set.showing || state.send == SendState::sent)
                    reset(state);
                return E::none();
            },
            [&](const FormChanged& changed) {
                state.form = changed.form;
                // An edit clears a failure; one made while sending leaves the upload, which carries
                // the form as it was sent, and its answer alone.
                if (state.send == SendState::failed) {
                    state.send = SendState::idle;
                    ++state.draft;
                }
                return E::none();
            },
            [&](const SendTapped&) { return send(state); },
            [&](const UploadFinished& finished) {
                if (finished.send == state.draft)
                    state.send = finished.uploaded ? SendState::sent : SendState::failed;
                return E::none();
            },
        },
        action);
}

std::ostream& operator<<(std::ostream& out, const FeedbackFeature::State& state)
{
    return out << "{" << state.form << " " << state.send << " (draft " << state.draft << ")"
               << (state.showing ? ", showing" : "") << (state.hasAddress ? "" : ", no address") << "}";
}

std::ostream& operator<<(std::ostream& out, const FeedbackFeature::Action& action)
{
    std::visit(overloaded{
                   [&](const Feature::SetShowing& a) { out << "setShowing(" << (a.showing ? "true" : "false") << ")"; },
                   [&](const Feature::FormChanged& a) { out << "formChanged(" << a.form << ")"; },
                   [&](const Feature::SendTapped&) { out << "sendTapped"; },
                   [&](const Feature::UploadFinished& a) {
                       out << "_uploadFinished(" << (a.uploaded ? "true" : "false") << ", draft " << a.send << ")";
                   },
               },
               action);
    return out;
}

} // namespace orvane
