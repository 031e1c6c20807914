#pragma once

#include "Platform/Keyboard/Keyboard.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace orvane {

// A keyboard for tests: taps are installed unless refused, key events are sent by the test on its
// own thread, and the fake counts how many taps are attached at once.
class FakeKeyboard final : public Keyboard {
public:
    FakeKeyboard();
    ~FakeKeyboard() override;

    std::unique_ptr<KeyboardTap> installTap(Callback callback) override;
    bool isTrusted() override;
    bool canPostEvents() override;
    bool tapControlKey() override;

    void setRefusesTaps(bool refuses);
    void setTrusted(bool trusted);
    void setCanPostEvents(bool can);
    // Runs inside every installTap before it answers, to widen races in tests.
    void setInstallHook(std::function<void()> hook);

    // Delivers to every attached tap, as the tap thread would; false when none is attached.
    bool send(const KeyboardEvent& event);
    bool sendKeyDown(std::uint16_t keyCode, std::uint64_t flags = 0);
    bool sendKeyUp(std::uint16_t keyCode, std::uint64_t flags = 0);
    bool sendFlagsChanged(std::uint16_t keyCode, std::uint64_t flags);
    bool sendTapDisabled();

    int attachedTaps() const;
    int mostAttachedAtOnce() const;
    int installs() const;
    int controlTaps() const;

private:
    struct Shared;
    class Tap;
    std::shared_ptr<Shared> shared_;
};

} // namespace orvane
