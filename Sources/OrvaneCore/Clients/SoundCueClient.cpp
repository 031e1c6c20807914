#include "OrvaneCore/Clients/SoundCueClient.hpp"

#include "OrvaneCore/Clients/SoundCueBank.hpp"
#include "Platform/Audio/AudioOutput.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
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
// the dictation that asked for one. Once the player is gone the thread plays what is queued and ends.
class CuePlayer {
public:
    CuePlayer() : queue_(std::make_shared<Queue>())
    {
        std::thread([queue = queue_] { run(*queue); }).detach();
    }
    ~CuePlayer()
    {
        {
            std::lock_guard guard(queue_->mutex);
            queue_->ending = true;
        }
        queue_->wake.notify_one();
    }
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    void enqueue(SoundCue cue)
    {
        {
            std::lock_guard guard(queue_->mutex);
            queue_->cues.push_back(cue);
        }
        queue_->wake.notify_one();
    }

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<SoundCue> cues;
        bool ending = false;
    };

    static void run(Queue& queue)
    {
        SoundCueBank bank(makeSystemAudioOutput());
        for (;;) {
            SoundCue cue;
            {
                std::unique_lock lock(queue.mutex);
                queue.wake.wait(lock, [&] { return !queue.cues.empty() || queue.ending; });
                if (queue.cues.empty()) return;
                cue = queue.cues.front();
                queue.cues.pop_front();
            }
            bank.play(cue);
        }
    }

    std::shared_ptr<Queue> queue_;
};

} // namespace

SoundCueClient SoundCueClient::live()
{
    // Each live value has its own player, kept as long as a copy of the client is.
    auto player = std::make_shared<CuePlayer>();
    return {.play = [player](SoundCue cue) { player->enqueue(cue); }};
}

SoundCueClient SoundCueClient::inert()
{
    return {.play = [](SoundCue) {}};
}

} // namespace orvane
