/*
 * Renders one capture event as a short line of text, chosen by the case its variant holds.
 */
#include "CaptureKit/CaptureEvent.hpp"

#include "Store/Overloaded.hpp"

#include <sstream>

namespace orvane {

std::string description(const CaptureEvent& event)
{
    std::ostringstream out;
    // The visitor has no catch-all case, so a new alternative in the event's variant does not
    // compile until it gets its own text here.
    std::visit(overloaded{
                   [&](const CaptureEvent::Partial& e) { out << "partial(\"" << e.text << "\")"; },
                   [&](const CaptureEvent::Final& e) { out << "final(\"" << e.text << "\")"; },
                   [&](const CaptureEvent::Candidates& e) {
                       out << "candidates(";
                       // Hypotheses are joined by bars with none before the first, then each word
                       // follows in its own brackets; empty lists give "candidates()".
                       for (std::size_t i = 0; i < e.candidates.hypotheses.size(); ++i)
                           out << (i ? " | " : "") << e.candidates.hypotheses[i];
                       for (const auto& w : e.candidates.words) out << " [" << w.text << " " << w.confidence << "]";
                       out << ")";
                   },
                   [&](const CaptureEvent::Failed& e) { out << "failed(\"" << e.reason << "\")"; },
                   [&](const CaptureEvent::Silent&) { out << "silent"; },
                   [&](const CaptureEvent::Ended&) { out << "ended"; },
               },
               event.value);
    return out.str();
}

} // namespace orvane
