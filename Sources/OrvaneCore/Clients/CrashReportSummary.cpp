/*
 * Writes a crash summary out as the plain text of a mail, with the time in local form and a
 * shortened list of frames.
 */
#include "OrvaneCore/Clients/CrashReportSummary.hpp"

#include <ctime>

namespace orvane {

namespace {

// Abbreviated date and time of day in the user's zone, e.g. "Dec 15, 2026 at 08:30:12".
std::string formattedWhen(Date date)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date.timePoint());
    std::tm local{};
    // Fails when the year does not fit the tm structure.
    if (!::localtime_r(&seconds, &local))
        return "unknown";
    char buffer[64];
    // strftime returns 0 when the result does not fit, and the buffer's contents are then
    // unspecified.
    if (std::strftime(buffer, sizeof buffer, "%b %e, %Y at %H:%M:%S", &local) == 0)
        return "unknown";
    return buffer;
}

} // namespace

std::string CrashReportSummary::emailBody() const
{
    std::string body = "Orvane " + version + " closed unexpectedly.\n\n";
    body += "When: " + formattedWhen(date) + "\n";
    body += "Type: " + exception + "\n\n";
    body += "Top of the faulting thread:\n";
    for (std::size_t i = 0; i < frames.size() && i < mailFrameLimit; ++i) {
        // Line feeds go between frames, so the last one adds none before the closing note.
        if (i > 0)
            body += "\n";
        body += "  " + frames[i];
    }
    body += "\n\n(Sent by hand from Orvane's crash notice. Nothing was collected automatically.)";
    return body;
}

} // namespace orvane
