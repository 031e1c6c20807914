#pragma once

#include "Platform/Accessibility/Accessibility.hpp"

#include <chrono>
#include <memory>

namespace orvane {

// AT-SPI 2. Every libatspi call runs on one thread with a GLib main context of its own, which
// also tracks the focused element from "object:state-changed:focused" events; the methods below
// hop to it and wait, at most the call timeout: a read that times out answers nothing, an action
// false. Thread-safe.
class AtspiAccessibility final : public Accessibility {
public:
    static constexpr std::chrono::milliseconds defaultCallTimeout{1500};

    explicit AtspiAccessibility(std::chrono::milliseconds callTimeout = defaultCallTimeout);
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    // The libatspi state is process-wide, so there is one instance; its bound can be changed.
    void setCallTimeout(std::chrono::milliseconds timeout);

    bool isEnabled() override;
    bool requestEnabled() override;
    Accessible focusedElement() override;
    Accessible focusedWindow(std::int32_t processID) override;
    Accessible menuBar(std::int32_t processID) override;

    std::optional<std::int32_t> processID(const Accessible& element) override;
    std::optional<AccessibleRole> role(const Accessible& element) override;
    std::optional<std::string> name(const Accessible& element) override;
    std::optional<std::string> description(const Accessible& element) override;
    std::optional<std::string> value(const Accessible& element) override;
    std::optional<bool> isEnabled(const Accessible& element) override;
    std::optional<std::vector<Accessible>> children(const Accessible& element, std::size_t limit) override;
    Accessible parent(const Accessible& element) override;

    std::optional<bool> canReplaceSelection(const Accessible& element) override;
    bool replaceSelection(const Accessible& element, std::string_view text) override;
    bool press(const Accessible& element) override;

    class Runner;

private:
    std::shared_ptr<Runner> runner_;
};

} // namespace orvane
