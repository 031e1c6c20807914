#include "OrvaneCore/Clients/SoundCueClient.hpp"

#include "OrvaneCore/Clients/SoundCueBank.hpp"
#include "Platform/Audio/AudioOutput.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

namespace {

// One thread owns the bank, so chimes play in arrival order and a slow sound server never holds up
// the dictation that asked for one.
class CuePlayer {
public:
    CuePlayer() : thread_([this] { run(); }) { thread_.detach(); }

    void enqueue(SoundCue cue)
    {
        {
            std::lock_guard guard(mutex_);
            cues_.push_back(cue);
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        SoundCueBank bank(makeSystemAudioOutput());
        for (;;) {
            SoundCue cue;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return !cues_.empty(); });
                cue = cues_.front();
                cues_.pop_front();
            }
            bank.play(cue);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<SoundCue> cues_;
    std::thread thread_;
};

CuePlayer& sharedPlayer()
{
    // Lives until the process ends, like the audio engine it drives.
    static CuePlayer* player = new CuePlayer();
    return *player;
}

} // namespace

SoundCueClient SoundCueClient::live()
{
    return {.play = [](SoundCue cue) { sharedPlayer().enqueue(cue); }};
}

SoundCueClient SoundCueClient::inert()
{
    return {.play = [](SoundCue) {}};
}

} // namespace orvane
