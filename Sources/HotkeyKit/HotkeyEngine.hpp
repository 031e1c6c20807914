#pragma once

#include "HotkeyKit/HotkeyIntent.hpp"
#include "HotkeyKit/HotkeyMachine.hpp"
#include "HotkeyKit/HotkeyTapState.hpp"
#include "HotkeyKit/HotkeyTrace.hpp"
#include "Platform/Keyboard/Keyboard.hpp"
#include "Store/Cancellation.hpp"
#include "Store/Channel.hpp"
#include "Store/Clock.hpp"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace orvane {

// Watches every key of the desktop through a listen-only tap, runs the bound key's events through
// the hotkey machine and hands the intents to one subscriber. Ticks for the machine's deadlines run
// on a thread of their own, on the injected clock, 5 ms after each deadline falls due.
class HotkeyEngine {
public:
    struct Environment {
        std::shared_ptr<Keyboard> keyboard;
        std::shared_ptr<Clock> clock;
        std::optional<std::filesystem::path> tracePath; // nothing: no trace
    };

    static constexpr std::chrono::milliseconds tickDelay{5};

    explicit HotkeyEngine(Environment environment);
    ~HotkeyEngine();
    HotkeyEngine(const HotkeyEngine&) = delete;
    HotkeyEngine& operator=(const HotkeyEngine&) = delete;

    // A full restart with this configuration: the previous tap is removed and an open dictation ends
    // first. Failures show only in tapState() and the trace. Overlapping starts and stops run one
    // after the other.
    void start(const HotkeyMachine::Configuration& configuration);
    // Removes the tap; a dictation under way receives its endDictation.
    void stop();
    HotkeyTapState tapState();
    // A new stream of intents; the previous subscriber's stream finishes.
    ChannelConsumer<HotkeyIntent> intents();
    // One machine step at the clock's current time; used by the tap and by ticks.
    void ingest(const HotkeyEvent& event);

    bool isTrusted() { return keyboard_->isTrusted(); }
    bool canPostEvents() { return keyboard_->canPostEvents(); }

private:
    struct PendingTick {
        Clock::Duration due;
        std::uint64_t generation;
    };

    // Removes the tap and replaces the machine by an idle one with `next` (else the same) configuration.
    void stopWhole(std::optional<HotkeyMachine::Configuration> next = std::nullopt);
    void onTapEvent(const KeyboardEvent& event);
    void scheduleTick(double deadline, std::uint64_t generation);
    void runTicks();
    double seconds() const;

    std::shared_ptr<Keyboard> keyboard_;
    std::shared_ptr<Clock> clock_;
    HotkeyTrace trace_;

    std::mutex lifecycle_; // held for the whole of each start and stop
    std::mutex lock_;      // guards the fields below up to the tick ones
    // Taken before lock_ is released and held while intents are yielded, so subscribers see the
    // intents of the tap thread and the tick thread in the order of their steps.
    std::mutex delivery_;
    HotkeyMachine machine_;
    std::unique_ptr<KeyboardTap> tap_;
    std::shared_ptr<const ChannelProducer<HotkeyIntent>> sink_; // the subscriber, once there is one
    std::uint64_t tickGeneration_ = 0; // every step and stop advances it, voiding scheduled ticks
    bool didAttemptStart_ = false;

    std::mutex tickMutex_;
    std::condition_variable tickChanged_;
    std::optional<PendingTick> pendingTick_;
    CancellationToken tickSleep_;
    bool ending_ = false;
    std::thread tickThread_;
};

} // namespace orvane
