#include "HotkeyKit/HotkeyEngine.hpp"

#include "Platform/Log/Logger.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"

#include <pthread.h>

#include <cmath>

namespace orvane {
namespace {

const HotkeyMachine::Configuration initialConfiguration{HotkeyBinding::fnHold, 0.25, false, 0.35};

HotkeyModifiers modifiersFromFlags(std::uint64_t flags)
{
    HotkeyModifiers out;
    if (flags & KeyboardFlags::command)
        out |= HotkeyModifiers::command;
    if (flags & KeyboardFlags::shift)
        out |= HotkeyModifiers::shift;
    if (flags & KeyboardFlags::control)
        out |= HotkeyModifiers::control;
    if (flags & KeyboardFlags::option)
        out |= HotkeyModifiers::option;
    if (flags & KeyboardFlags::secondaryFn)
        out |= HotkeyModifiers::function;
    return out;
}

// The event type numbers of the trace, kept stable across versions.
unsigned traceType(KeyboardEvent::Type type)
{
    switch (type) {
    case KeyboardEvent::Type::keyDown:
        return 10;
    case KeyboardEvent::Type::keyUp:
        return 11;
    case KeyboardEvent::Type::flagsChanged:
        return 12;
    case KeyboardEvent::Type::tapDisabled:
        return 0xFFFFFFFE;
    }
    return 0;
}

std::string caseName(const HotkeyEvent& event)
{
    return event.kind == HotkeyEvent::Kind::keyDown ? "keyDown" : event.kind == HotkeyEvent::Kind::keyUp ? "keyUp" : describe(event);
}

} // namespace

HotkeyEngine::HotkeyEngine(Environment environment)
    : keyboard_(std::move(environment.keyboard)), clock_(std::move(environment.clock)),
      trace_(std::move(environment.tracePath)), machine_(initialConfiguration)
{
    tickThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "hotkey-ticks");
        runTicks();
    });
}

HotkeyEngine::~HotkeyEngine()
{
    stop();
    CancellationToken sleeping;
    {
        std::lock_guard lock(tickMutex_);
        ending_ = true;
        sleeping = tickSleep_;
    }
    sleeping.cancel();
    tickChanged_.notify_all();
    tickThread_.join();
}

double HotkeyEngine::seconds() const
{
    return std::chrono::duration<double>(clock_->now()).count();
}

void HotkeyEngine::start(const HotkeyMachine::Configuration& configuration)
{
    std::lock_guard whole(lifecycle_);
    stopWhole(configuration);
    auto tap = keyboard_->installTap([this](const KeyboardEvent& event) { onTapEvent(event); });
    static const Logger log("hotkey");
    if (!tap) {
        // Without a tap no key is ever heard: say so where a user or a bug report will look.
        log.error("the desktop refused the key tap; the dictation key will not be heard");
        if (trace_.isOn())
            trace_.write(std::string("tapCreate REFUSED (trusted=") + (keyboard_->isTrusted() ? "true" : "false") + ") — no tap installed");
        return;
    }
    if (trace_.isOn())
        trace_.write("tapCreate ok, binding=" + configuration.binding.displayName() + " trusted=" + (keyboard_->isTrusted() ? "true" : "false"));
    log.info("key tap installed for " + configuration.binding.displayName());
    std::lock_guard lock(lock_);
    tap_ = std::move(tap);
}

void HotkeyEngine::stop()
{
    std::lock_guard whole(lifecycle_);
    stopWhole();
}

void HotkeyEngine::stopWhole(std::optional<HotkeyMachine::Configuration> next)
{
    std::unique_ptr<KeyboardTap> old;
    {
        std::lock_guard lock(lock_);
        old = std::move(tap_);
        ++tickGeneration_;
    }
    // Outside the lock: removal waits for the tap's last callback, which may be waiting for the lock.
    old.reset();

    std::unique_lock lock(lock_);
    // The tap that would have delivered the release is gone, so a running dictation ends here.
    HotkeyIntents intents;
    if (machine_.isDictating())
        intents.push(HotkeyIntent::endDictation);
    machine_ = HotkeyMachine(next ? *next : machine_.configuration());
    if (next)
        didAttemptStart_ = true;
    ++tickGeneration_;
    auto sink = sink_;
    std::unique_lock order(delivery_);
    lock.unlock();
    if (intents.empty())
        return;
    // In the delivery order, before the intents go out (as in ingest).
    if (trace_.isOn())
        trace_.write("stop → intents=" + describe(intents) + " phase=idle consumer=" + (sink ? "true" : "false"));
    if (sink) {
        for (auto intent : intents)
            sink->yield(intent);
    }
}

HotkeyTapState HotkeyEngine::tapState()
{
    bool hasTap = false;
    {
        std::lock_guard lock(lock_);
        if (!didAttemptStart_)
            return HotkeyTapState::notStarted;
        hasTap = tap_ != nullptr;
    }
    // Asked again on every query, so a display that went away reads as failed.
    return hasTap && keyboard_->isTrusted() ? HotkeyTapState::active : HotkeyTapState::failed;
}

ChannelConsumer<HotkeyIntent> HotkeyEngine::intents()
{
    auto channel = Channel<HotkeyIntent>::make();
    auto sink = std::make_shared<const ChannelProducer<HotkeyIntent>>(channel.producer);
    std::shared_ptr<const ChannelProducer<HotkeyIntent>> previous;
    {
        std::lock_guard lock(lock_);
        previous = std::exchange(sink_, std::move(sink));
    }
    if (previous)
        previous->finish();
    return std::move(channel.consumer);
}

void HotkeyEngine::onTapEvent(const KeyboardEvent& event)
{
    if (trace_.isOn()) {
        bool bound = event.type == KeyboardEvent::Type::tapDisabled;
        if (!bound) {
            std::lock_guard lock(lock_);
            bound = event.keyCode == machine_.configuration().binding.keyCode;
        }
        if (bound)
            trace_.write("tap event type=" + std::to_string(traceType(event.type)) + " keycode=" + std::to_string(event.keyCode) +
                         " flags=" + std::to_string(event.flags));
    }
    switch (event.type) {
    case KeyboardEvent::Type::keyDown:
        ingest(HotkeyEvent::keyDown(event.keyCode, modifiersFromFlags(event.flags)));
        break;
    case KeyboardEvent::Type::keyUp:
        ingest(HotkeyEvent::keyUp(event.keyCode));
        break;
    case KeyboardEvent::Type::flagsChanged: {
        // A modifier key is down exactly when its own flag is set; Caps Lock never reaches the machine.
        auto bit = HotkeyKeyCode::modifier(event.keyCode);
        if (!bit)
            return;
        auto modifiers = modifiersFromFlags(event.flags);
        if (modifiers.contains(*bit))
            ingest(HotkeyEvent::keyDown(event.keyCode, modifiers));
        else
            ingest(HotkeyEvent::keyUp(event.keyCode));
        break;
    }
    case KeyboardEvent::Type::tapDisabled:
        ingest(HotkeyEvent::tapDisabled());
        break;
    }
}

void HotkeyEngine::ingest(const HotkeyEvent& event)
{
    double now = seconds();
    std::unique_lock lock(lock_);
    auto intents = machine_.handle(event, now);
    auto deadline = machine_.nextDeadline();
    auto generation = ++tickGeneration_;
    auto sink = sink_;
    bool ofBoundKey = false;
    std::string phase;
    if (trace_.isOn()) {
        ofBoundKey = (event.kind == HotkeyEvent::Kind::keyDown || event.kind == HotkeyEvent::Kind::keyUp) &&
                     event.code == machine_.configuration().binding.keyCode;
        phase = describe(machine_.phase());
    }
    std::unique_lock order(delivery_);
    lock.unlock();
    // Written in the delivery order and before the intents go out, so the trace lists decisions in
    // the order they were made and a consumer that saw an intent finds its line written. Only a
    // diagnostic run traces, and a line is one small append.
    if (trace_.isOn()) {
        bool keyEvent = event.kind == HotkeyEvent::Kind::keyDown || event.kind == HotkeyEvent::Kind::keyUp;
        // Other keys are what the user types: they leave a line only when they decided something,
        // and then without their code.
        if (!keyEvent || ofBoundKey || !intents.empty())
            trace_.write("ingest " + (!keyEvent || ofBoundKey ? describe(event) : caseName(event)) + " → intents=" + describe(intents) +
                         " phase=" + phase + " consumer=" + (sink ? "true" : "false"));
    }
    if (sink) {
        for (auto intent : intents)
            sink->yield(intent);
    }
    order.unlock();
    if (deadline)
        scheduleTick(*deadline, generation);
}

void HotkeyEngine::scheduleTick(double deadline, std::uint64_t generation)
{
    if (!std::isfinite(deadline))
        return;
    auto due = std::max(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(deadline)), clock_->now()) + tickDelay;
    CancellationToken replaced;
    {
        std::lock_guard lock(tickMutex_);
        pendingTick_ = PendingTick{due, generation};
        replaced = std::exchange(tickSleep_, CancellationToken());
    }
    replaced.cancel();
    tickChanged_.notify_all();
}

void HotkeyEngine::runTicks()
{
    std::unique_lock lock(tickMutex_);
    while (true) {
        tickChanged_.wait(lock, [&] { return ending_ || pendingTick_; });
        if (ending_)
            return;
        auto tick = *pendingTick_;
        auto token = tickSleep_;
        lock.unlock();
        bool due = clock_->sleepUntil(tick.due, token);
        lock.lock();
        if (!due || !pendingTick_ || pendingTick_->generation != tick.generation)
            continue;
        pendingTick_.reset();
        lock.unlock();
        bool current = false;
        {
            std::lock_guard state(lock_);
            current = tickGeneration_ == tick.generation;
        }
        if (current)
            ingest(HotkeyEvent::tick());
        lock.lock();
    }
}

} // namespace orvane
