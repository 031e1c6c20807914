#include "OrvaneCore/Clients/SoundCueClient.hpp"

namespace orvane {

std::string_view rawValue(SoundCue cue)
{
    switch (cue) {
    case SoundCue::listeningBegan: return "listeningBegan";
    case SoundCue::listeningEnded: return "listeningEnded";
    case SoundCue::needsAttention: return "needsAttention";
    }
    return "needsAttention";
}

SoundCueClient SoundCueClient::live()
{
    // No audio output layer exists yet, so the live bank stays silent rather than failing.
    return inert();
}

SoundCueClient SoundCueClient::inert()
{
    return {.play = [](SoundCue) {}};
}

} // namespace orvane
