/*
 * Stands in for a desktop keyboard without a display: taps are entries in a list, and an event
 * given to send is handed to each listed callback on the caller's own thread. The state and its
 * one mutex live in a block that the keyboard and its taps hold through shared pointers, so a tap
 * may outlive the keyboard that made it. A count of sends in flight links the two sides: removing
 * a tap waits until that count is zero.
 */
#include "Platform/Keyboard/FakeKeyboard.hpp"

#include <algorithm>
#include <vector>

namespace orvane {

struct FakeKeyboard::Shared {
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::pair<int, Callback>> taps;
    int nextId = 0;
    int sending = 0; // sends in flight; a tap's removal waits for them, as a tap thread's join would
    int most = 0;
    int installs = 0;
    int controlTaps = 0;
    bool refuses = false;
    bool trusted = true;
    bool canPost = true;
    std::function<void()> hook;
};

class FakeKeyboard::Tap final : public KeyboardTap {
public:
    Tap(std::shared_ptr<Shared> shared, int id) : shared_(std::move(shared)), id_(id) {}
    // The lock is kept from the end of the wait through the erase, so no send can copy this
    // callback in between. Destroying a tap from its own callback would wait for ever, since that
    // send is still counted.
    ~Tap() override
    {
        std::unique_lock lock(shared_->mutex);
        shared_->idle.wait(lock, [&] { return shared_->sending == 0; });
        std::erase_if(shared_->taps, [&](const auto& tap) { return tap.first == id_; });
    }

private:
    std::shared_ptr<Shared> shared_;
    int id_;
};

FakeKeyboard::FakeKeyboard() : shared_(std::make_shared<Shared>()) {}
FakeKeyboard::~FakeKeyboard() = default;

std::unique_ptr<KeyboardTap> FakeKeyboard::installTap(Callback callback)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(shared_->mutex);
        hook = shared_->hook;
    }
    // The hook runs with the mutex released, so it may call the fake's own methods, which lock it
    // again.
    if (hook)
        hook();
    std::lock_guard lock(shared_->mutex);
    // Counts attempts: a refused install raises this too, while the number of attached taps stays
    // as it was.
    ++shared_->installs;
    if (shared_->refuses)
        return nullptr;
    int id = shared_->nextId++;
    shared_->taps.emplace_back(id, std::move(callback));
    shared_->most = std::max(shared_->most, static_cast<int>(shared_->taps.size()));
    return std::make_unique<Tap>(shared_, id);
}

bool FakeKeyboard::isTrusted()
{
    std::lock_guard lock(shared_->mutex);
    return shared_->trusted;
}

bool FakeKeyboard::canPostEvents()
{
    std::lock_guard lock(shared_->mutex);
    return shared_->canPost;
}

bool FakeKeyboard::tapControlKey()
{
    std::lock_guard lock(shared_->mutex);
    if (!shared_->canPost) return false;
    ++shared_->controlTaps;
    return true;
}

void FakeKeyboard::setRefusesTaps(bool refuses)
{
    std::lock_guard lock(shared_->mutex);
    shared_->refuses = refuses;
}

void FakeKeyboard::setTrusted(bool trusted)
{
    std::lock_guard lock(shared_->mutex);
    shared_->trusted = trusted;
}

void FakeKeyboard::setCanPostEvents(bool can)
{
    std::lock_guard lock(shared_->mutex);
    shared_->canPost = can;
}

void FakeKeyboard::setInstallHook(std::function<void()> hook)
{
    std::lock_guard lock(shared_->mutex);
    shared_->hook = std::move(hook);
}

bool FakeKeyboard::send(const KeyboardEvent& event)
{
    // Callbacks are copied and then run without the mutex, so they may query the fake or install
    // another tap; a tap added that way first hears the next send.
    std::vector<Callback> callbacks;
    {
        std::lock_guard lock(shared_->mutex);
        for (const auto& tap : shared_->taps)
            callbacks.push_back(tap.second);
        if (callbacks.empty())
            return false;
        // Raised under the same lock that copied the list, so a tap found there cannot finish its
        // removal before its callback has run.
        ++shared_->sending;
    }
    for (const auto& callback : callbacks)
        callback(event);
    {
        std::lock_guard lock(shared_->mutex);
        --shared_->sending;
    }
    shared_->idle.notify_all();
    return true;
}

bool FakeKeyboard::sendKeyDown(std::uint16_t keyCode, std::uint64_t flags)
{
    return send({KeyboardEvent::Type::keyDown, keyCode, flags});
}

bool FakeKeyboard::sendKeyUp(std::uint16_t keyCode, std::uint64_t flags)
{
    return send({KeyboardEvent::Type::keyUp, keyCode, flags});
}

bool FakeKeyboard::sendFlagsChanged(std::uint16_t keyCode, std::uint64_t flags)
{
    return send({KeyboardEvent::Type::flagsChanged, keyCode, flags});
}

bool FakeKeyboard::sendTapDisabled()
{
    return send({KeyboardEvent::Type::tapDisabled, 0, 0});
}

int FakeKeyboard::attachedTaps() const
{
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->taps.size());
}

int FakeKeyboard::mostAttachedAtOnce() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->most;
}

int FakeKeyboard::installs() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->installs;
}

int FakeKeyboard::controlTaps() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->controlTaps;
}

} // namespace orvane
