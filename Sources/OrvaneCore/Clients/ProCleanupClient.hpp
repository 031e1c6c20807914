#pragma once

// The session's Pro cleanup model is the same client the cleanup ladder knows, so the app wires
// its runner in one place.

#include "ZuvavUde/ProVoiceCleanupClient.hpp"

namespace orvane {

using ProCleanupClient = ProVoiceCleanupClient;

} // namespace orvane
