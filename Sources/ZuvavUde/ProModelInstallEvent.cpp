/*
 * Computes the numbers and short texts that describe a running install, prints events to a stream
 * and builds the failure sentences. The progress functions keep no state: they take byte counts,
 * some of them with an optional rate, and a rate or remaining time that would have no meaning is
 * answered with nothing. detailText joins the results of the other text functions and leaves out
 * the parts that came back empty.
 */
#include "ZuvavUde/ProModelInstallEvent.hpp"

#include "ZuvavUde/ByteCountText.hpp"

#include <cmath>

namespace orvane {

double ProModelProgressSummary::fraction() const { return ProModelProgress::fraction(completedBytes, totalBytes); }

std::ostream& operator<<(std::ostream& out, const ProModelInstallEvent& event)
{
    if (auto* p = std::get_if<ProModelInstallEvent::Progress>(&event.value)) {
        out << "progress(" << p->completedBytes << "/" << p->totalBytes;
        if (p->bytesPerSecond)
            out << ", " << *p->bytesPerSecond << " B/s";
        return out << ")";
    }
    if (auto* i = std::get_if<ProModelInstallEvent::Installed>(&event.value))
        return out << "installed(" << i->version << ")";
    if (auto* f = std::get_if<ProModelInstallEvent::Failed>(&event.value))
        return out << "failed(" << f->reason << ")";
    // The three cases above have returned, so verifying is the one left; a new case in the variant
    // would also print as verifying unless it is handled before this line.
    return out << "verifying";
}

bool ProModelInstallState::isWorking() const
{
    return std::holds_alternative<Downloading>(value) || std::holds_alternative<Installing>(value)
        || std::holds_alternative<Preparing>(value);
}

ProModelError ProModelError::serverStatus(const std::string& name, long status)
{
    return {name + ": server returned " + std::to_string(status) + "."};
}

ProModelError ProModelError::cannotWrite(const std::string& name) { return {"Couldn't write " + name + "."}; }

ProModelError ProModelError::integrity(const std::string& name) { return {name + " failed its integrity check."}; }

ProModelError ProModelError::tooLarge(const std::string& name)
{
    return {name + " is larger than expected, so its download was stopped."};
}

ProModelError ProModelError::unsafeName(const std::string& name)
{
    return {"The model lists a file outside its folder (" + name + "), so nothing was installed."};
}

ProModelError ProModelError::unpublished(const std::string& name)
{
    return {"No digest is published for " + name + ", so it could not be checked and nothing was downloaded."};
}

double ProModelProgress::fraction(std::int64_t completedBytes, std::int64_t totalBytes)
{
    // A total of zero or less has no meaningful share, and returning here also keeps the division
    // below from dividing by zero.
    if (totalBytes <= 0)
        return 0;
    const double quotient = static_cast<double>(completedBytes) / static_cast<double>(totalBytes);
    if (quotient <= 0)
        return 0;
    // The installer lets a file run past its declared size, so completed can exceed total: 120 of
    // 100 gives 1.2 and is held at 1.
    return quotient > 1 ? 1 : quotient;
}

std::string ProModelProgress::sizeText(std::int64_t completedBytes, std::int64_t totalBytes)
{
    return ByteCountText::file(completedBytes) + " of " + ByteCountText::file(totalBytes);
}

std::optional<std::string> ProModelProgress::rateText(std::optional<double> bytesPerSecond)
{
    // Written as a negated comparison so that NaN is turned away too; it would slip through a test
    // for zero or less.
    if (!bytesPerSecond || !(*bytesPerSecond > 0))
        return std::nullopt;
    return ByteCountText::file(static_cast<std::int64_t>(std::trunc(*bytesPerSecond))) + "/s";
}

std::optional<std::string> ProModelProgress::remainingText(std::int64_t completedBytes, std::int64_t totalBytes,
                                                           std::optional<double> bytesPerSecond)
{
    if (!bytesPerSecond || !(*bytesPerSecond > 0))
        return std::nullopt;
    const std::int64_t remaining = totalBytes - completedBytes;
    if (remaining <= 0)
        return std::nullopt;
    // With 3,000,000 bytes left at 1,500,000 B/s, duration is asked to describe 2 seconds.
    const std::string duration = ByteCountText::duration(static_cast<double>(remaining) / *bytesPerSecond);
    if (duration.empty())
        return std::nullopt;
    return "about " + duration + " left";
}

std::string ProModelProgress::detailText(std::int64_t completedBytes, std::int64_t totalBytes,
                                         std::optional<double> bytesPerSecond)
{
    std::string text = sizeText(completedBytes, totalBytes);
    if (auto rate = rateText(bytesPerSecond))
        text += " · " + *rate;
    if (auto remaining = remainingText(completedBytes, totalBytes, bytesPerSecond))
        text += " · " + *remaining;
    return text;
}

} // namespace orvane
