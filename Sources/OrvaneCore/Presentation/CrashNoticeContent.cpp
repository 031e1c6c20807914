#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"

namespace orvane {

bool CrashNoticeContent::isShown(const AppFeature::State& state)
{
    return state.crashReport.has_value() || state.lastCrash.has_value();
}

CrashNoticeContent CrashNoticeContent::content(const AppFeature::State& state)
{
    using Send = AppFeature::CrashSendState;
    CrashNoticeContent content;
    content.title = titleText;
    content.body = state.lastCrash ? std::string(CrashPolicy::noticeText(state.lastCrash->stage)) : apologyText;
    content.note = state.crashNote;
    content.failed = state.crashSend == Send::failed;
    if (state.crashReport) {
        content.report = Report{state.crashReport->emailBody(), state.crashReport->path.string()};
        content.buttons.push_back({Control::showFile, "Show the file", ButtonStyle::link, true, std::nullopt});
    }
    switch (state.crashSend) {
    case Send::sending:
        content.spinner = true;
        content.buttons.push_back({Control::sending, "Sending…", ButtonStyle::solid, false, std::nullopt});
        break;
    case Send::idle:
    case Send::failed:
        content.buttons.push_back(
            {Control::notNow, "Not now", ButtonStyle::plain, true, AppFeature::Action(AppFeature::CrashNoticeDismissed{})});
        if (state.crashReport) {
            if (content.failed)
                content.buttons.push_back(
                    {Control::emailIt, "Email it", ButtonStyle::plain, true, AppFeature::Action(AppFeature::EmailCrashTapped{})});
            content.buttons.push_back({Control::sendReport, content.failed ? "Try again" : "Send report",
                                       ButtonStyle::solid, true, AppFeature::Action(AppFeature::ReportCrashTapped{})});
        }
        break;
    case Send::sent:
        // The root closes the notice in the same step that sets sent.
        break;
    }
    return content;
}

} // namespace orvane
