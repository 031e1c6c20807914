#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"

namespace orvane {

bool CrashNoticeContent::isShown(const AppFeature::State& state)
{
    return state.crashNotice.report.has_value() || state.crashNotice.lastCrash.has_value();
}

CrashNoticeContent CrashNoticeContent::content(const AppFeature::State& state)
{
    using Send = SendState;
    CrashNoticeContent content;
    content.title = titleText;
    content.body = state.crashNotice.lastCrash ? std::string(CrashPolicy::noticeText(state.crashNotice.lastCrash->stage)) : apologyText;
    content.note = state.crashNotice.note;
    content.failed = state.crashNotice.send == Send::failed;
    if (state.crashNotice.report) {
        content.report = Report{state.crashNotice.report->emailBody(), state.crashNotice.report->path.string()};
        content.buttons.push_back({Control::showFile, "Show the file", ButtonStyle::link, true, std::nullopt});
    }
    switch (state.crashNotice.send) {
    case Send::sending:
        content.spinner = true;
        content.buttons.push_back({Control::sending, "Sending…", ButtonStyle::solid, false, std::nullopt});
        break;
    case Send::idle:
    case Send::failed:
        content.buttons.push_back(
            {Control::notNow, "Not now", ButtonStyle::plain, true, AppFeature::Action(AppFeature::CrashNotice{CrashNoticeFeature::DismissTapped{}})});
        if (state.crashNotice.report) {
            if (content.failed)
                content.buttons.push_back(
                    {Control::emailIt, "Email it", ButtonStyle::plain, true, AppFeature::Action(AppFeature::CrashNotice{CrashNoticeFeature::EmailTapped{}})});
            content.buttons.push_back({Control::sendReport, content.failed ? "Try again" : "Send report",
                                       ButtonStyle::solid, true, AppFeature::Action(AppFeature::CrashNotice{CrashNoticeFeature::ReportTapped{}})});
        }
        break;
    case Send::sent:
        // The root closes the notice in the same step that sets sent.
        break;
    }
    return content;
}

std::optional<AppFeature::Action> CrashNoticeContent::escapeAction(const AppFeature::State& state)
{
    if (!isShown(state))
        return std::nullopt;
    for (const auto& button : content(state).buttons)
        if (button.control == Control::notNow && button.enabled)
            return button.action;
    return std::nullopt;
}

} // namespace orvane
