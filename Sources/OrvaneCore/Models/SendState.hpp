#pragma once

// Where a form's upload stands: the crash notice's report and the feedback form share it.

#include <ostream>
#include <string_view>

namespace orvane {

enum class SendState { idle, sending, sent, failed };

std::string_view rawValue(SendState state);
std::ostream& operator<<(std::ostream& out, SendState state);

} // namespace orvane
