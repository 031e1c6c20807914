/*
 * Derives everything the crash notice shows from the feature's state, afresh on each call. The
 * send state decides which trailing buttons appear, and each button that has an action carries it
 * along. Escape is answered by searching that same button list, so the key and the visible button
 * cannot disagree.
 */
#include "OrvaneCore/Presentation/CrashNoticeContent.hpp"

namespace orvane {

bool CrashNoticeContent::isShown(const CrashNoticeFeature::State& notice)
{
    // Either one is enough, so content() has to cope with a report without a crash stage, and with
    // a stage without a report.
    return notice.report.has_value() || notice.lastCrash.has_value();
}

CrashNoticeContent CrashNoticeContent::content(const CrashNoticeFeature::State& notice)
{
    using Send = SendState;
    CrashNoticeContent content;
    content.title = titleText;
    content.body = notice.lastCrash ? std::string(CrashPolicy::noticeText(notice.lastCrash->stage)) : apologyText;
    content.note = notice.note;
    content.failed = notice.send == Send::failed;
    // Added ahead of the switch so that the file button stays first in the list, whatever the send
    // state.
    if (notice.report) {
        content.report = Report{notice.report->emailBody(), notice.report->path.string()};
        content.buttons.push_back({Control::showFile, "Show the file", ButtonStyle::link, true, std::nullopt});
    }
    switch (notice.send) {
    case Send::sending:
        content.spinner = true;
        content.buttons.push_back({Control::sending, "Sending…", ButtonStyle::solid, false, std::nullopt});
        break;
    case Send::idle:
    case Send::failed:
        content.buttons.push_back(
            {Control::notNow, "Not now", ButtonStyle::plain, true, CrashNoticeFeature::Action(CrashNoticeFeature::DismissTapped{})});
        // Without a report there is nothing to send, so "Not now" stands alone. After a failure
        // the order is "Not now", "Email it", "Try again".
        if (notice.report) {
            if (content.failed)
                content.buttons.push_back(
                    {Control::emailIt, "Email it", ButtonStyle::plain, true, CrashNoticeFeature::Action(CrashNoticeFeature::EmailTapped{})});
            content.buttons.push_back({Control::sendReport, content.failed ? "Try again" : "Send report",
                                       ButtonStyle::solid, true, CrashNoticeFeature::Action(CrashNoticeFeature::ReportTapped{})});
        }
        break;
    case Send::sent:
        // The root closes the notice in the same step that sets sent.
        break;
    }
    return content;
}

std::optional<CrashNoticeFeature::Action> CrashNoticeContent::escapeAction(const CrashNoticeFeature::State& notice)
{
    if (!isShown(notice))
        return std::nullopt;
    // While sending there is no "Not now" button, so the search finds nothing and Escape does
    // nothing.
    for (const auto& button : content(notice).buttons)
        if (button.control == Control::notNow && button.enabled)
            return button.action;
    return std::nullopt;
}

} // namespace orvane
