/*
 * Turns the crash notice's actions into state changes and effects. The draft counter ties an
 * upload to its answer: report() raises it and puts the value in the effect, dismiss() raises it
 * again, and uploadFinished() ignores an answer whose number no longer matches. A successful
 * upload and a mail hand-off both go through dismiss(), which clears the report and tells the root
 * its name. Uploading and opening the mail app run in effects, outside the reducer.
 */
#include "OrvaneCore/Features/CrashNoticeFeature.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Clients/CrashReportUploader.hpp"
#include "OrvaneCore/Clients/WorkspaceClient.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "Store/Store.hpp"

namespace orvane {

namespace {

using Feature = CrashNoticeFeature;
using State = Feature::State;
using Action = Feature::Action;
using E = Effect<Action>;

E tellRoot(Feature::DelegateAction action)
{
    return E::send(Feature::Delegate{std::move(action)});
}

// The name is copied out before the report is reset, because the delegate action still needs it.
// Raising draft strands an upload under way: if it was sent as draft 3, the counter is now 4 and
// its answer is dropped. Without a report, as on a second tap, the root is told nothing.
E dismiss(State& state)
{
    auto name = state.report ? std::optional<std::string>(state.report->name) : std::nullopt;
    state.report.reset();
    state.lastCrash.reset();
    ++state.draft;
    if (!name)
        return E::none();
    return tellRoot(Feature::ReportSeen{std::move(*name)});
}

// GCC 12 cannot tell which action the effects below send, and warns that moving it may read the
// strings of the variant's other alternatives; no path reads them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

E report(State& state)
{
    // One send at a time: a tap while an upload runs is ignored, but after a failed one the user
    // may try again.
    if (!state.report || state.send == SendState::sending)
        return E::none();
    state.send = SendState::sending;
    const std::uint64_t tag = ++state.draft;
    std::optional<std::string> stage;
    if (state.lastCrash)
        stage = std::string(rawValue(state.lastCrash->stage));
    // A note of nothing but whitespace is sent as no note.
    std::optional<std::string> note = text::trimmed(state.note);
    if (note->empty())
        note.reset();
    // The effect works on copies, since the state may change while the upload runs.
    return E::run([report = *state.report, stage, note, tag](Send<Action> send) {
        send(Feature::UploadFinished{dependency<CrashReportUploader>().send(report, stage, note), tag});
    });
}

E uploadFinished(State& state, const Feature::UploadFinished& finished)
{
    if (finished.send != state.draft)
        return E::none();
    // The report and the note stay after a failure, so both can still be sent again or mailed.
    if (!finished.uploaded) {
        state.send = SendState::failed;
        return E::none();
    }
    state.send = SendState::sent;
    return dismiss(state);
}

E email(State& state)
{
    if (!state.report)
        return E::none();
    // Built before dismiss(), which resets the report the link is made from. Without a link the
    // notice stays open, so sending the report is still possible.
    auto link = Feature::mailLink(*state.report, state.note);
    if (!link)
        return tellRoot(Feature::ShowNotice{"Couldn’t make the mail: no support address is set. Send the report instead."});
    auto dismissed = dismiss(state);
    // The notice closes before the mail app has answered. A refusal comes back as MailFailed,
    // which shows a line through the root but does not bring the report back.
    return E::merge({std::move(dismissed), E::run([link = *link](Send<Action> send) {
                         if (!dependency<WorkspaceClient>().openURL(link))
                             send(Feature::MailFailed{});
                     })});
}

#pragma GCC diagnostic pop

} // namespace

Effect<Action> CrashNoticeFeature::reduce(State& state, const Action& action)
{
    return std::visit(
        overloaded{
            [&](const DismissTapped&) { return dismiss(state); },
            [&](const NoteChanged& changed) {
                // Only the note: a running send keeps the note it carried, and its answer still counts.
                state.note = changed.note;
                return E::none();
            },
            [&](const ReportTapped&) { return report(state); },
            [&](const UploadFinished& finished) { return uploadFinished(state, finished); },
            [&](const EmailTapped&) { return email(state); },
            [&](const MailFailed&) { return tellRoot(ShowNotice{"Couldn’t open a mail app for the crash report."}); },
            [&](const Delegate&) { return E::none(); },
        },
        action);
}

std::optional<std::string> CrashNoticeFeature::mailLink(const CrashReportSummary& report, const std::string& note)
{
    const std::string address = OrvaneBrand::supportAddress;
    if (!OrvaneBrand::isMailAddress(address))
        return std::nullopt;
    const std::string subject = "Orvane " + report.version + " crash";
    // The note goes above the report's text with a blank line between; an empty note adds no
    // leading lines.
    const std::string body = note.empty() ? report.emailBody() : note + "\n\n" + report.emailBody();
    // Encoding keeps a character such as & in the note from splitting the link's query.
    return "mailto:" + address + "?subject=" + OrvaneBrand::percentEncoded(subject) + "&body=" +
           OrvaneBrand::percentEncoded(body);
}

std::ostream& operator<<(std::ostream& out, const CrashNoticeFeature::State& state)
{
    out << "{";
    if (state.report)
        out << "report " << state.report->name << ", ";
    if (state.lastCrash)
        out << "last crash " << rawValue(state.lastCrash->stage) << ", ";
    return out << "send " << state.send << " (draft " << state.draft << ")}";
}

std::ostream& operator<<(std::ostream& out, const CrashNoticeFeature::Action& action)
{
    std::visit(overloaded{
                   [&](const Feature::DismissTapped&) { out << "dismissTapped"; },
                   [&](const Feature::NoteChanged&) { out << "noteChanged"; },
                   [&](const Feature::ReportTapped&) { out << "reportTapped"; },
                   [&](const Feature::UploadFinished& a) {
                       // The leading underscore marks the actions this feature sends to itself.
                       out << "_uploadFinished(" << (a.uploaded ? "true" : "false") << ", draft " << a.send << ")";
                   },
                   [&](const Feature::EmailTapped&) { out << "emailTapped"; },
                   [&](const Feature::MailFailed&) { out << "_mailFailed"; },
                   [&](const Feature::Delegate& a) {
                       std::visit(overloaded{
                                      [&](const Feature::ReportSeen& seen) { out << "delegate(seen " << seen.name << ")"; },
                                      [&](const Feature::ShowNotice& notice) {
                                          out << "delegate(notice \"" << notice.text << "\")";
                                      },
                                  },
                                  a.action);
                   },
               },
               action);
    return out;
}

} // namespace orvane
