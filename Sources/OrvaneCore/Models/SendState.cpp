/*
 * Gives each send state its fixed text, which the stream operator also prints.
 */
#include "OrvaneCore/Models/SendState.hpp"

namespace orvane {

std::string_view rawValue(SendState state)
{
    switch (state) {
    case SendState::idle: return "idle";
    case SendState::sending: return "sending";
    case SendState::sent: return "sent";
    case SendState::failed: return "failed";
    }
    // Reached only by a value the switch does not name, which then reads as idle.
    return "idle";
}

std::ostream& operator<<(std::ostream& out, SendState state) { return out << rawValue(state); }

} // namespace orvane
