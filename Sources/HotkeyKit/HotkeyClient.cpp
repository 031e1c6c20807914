/*
 * Builds the hotkey client, a struct of callables, in three forms: one forwarding to an engine,
 * one that does nothing and one made of unimplemented stubs. Callers use the same members
 * whichever form they hold.
 */
#include "HotkeyKit/HotkeyClient.hpp"

#include "Store/IssueReporter.hpp"

namespace orvane {

HotkeyClient HotkeyClient::of(std::shared_ptr<HotkeyEngine> engine)
{
    // Each callable captures its own shared pointer, so the engine lives as long as any of them
    // does. The initialisers must keep the order in which the members are declared, or C++20
    // rejects them.
    return HotkeyClient{
        .isTrusted = [engine] { return engine->isTrusted(); },
        .tapState = [engine] { return engine->tapState(); },
        .canPostEvents = [engine] { return engine->canPostEvents(); },
        // X has no trust prompt: listening works or it does not.
        .requestTrust = [engine] { return engine->isTrusted(); },
        .start = [engine](HotkeyMachine::Configuration configuration) { engine->start(configuration); },
        .stop = [engine] { engine->stop(); },
        .intents = [engine] { return engine->intents(); },
    };
}

HotkeyClient HotkeyClient::inert()
{
    // Reports no trust and a tap that was not started, and start changes neither answer.
    return HotkeyClient{
        .isTrusted = [] { return false; },
        .tapState = [] { return HotkeyTapState::notStarted; },
        .canPostEvents = [] { return false; },
        .requestTrust = [] { return false; },
        .start = [](HotkeyMachine::Configuration) {},
        .stop = [] {},
        .intents = [] { return ChannelConsumer<HotkeyIntent>(); },
    };
}

HotkeyClient HotkeyClient::unimplemented()
{
    // The orvane:: prefix is needed because inside this function the bare name finds the member
    // function itself, which is not a template.
    return HotkeyClient{
        .isTrusted = orvane::unimplemented<bool>("HotkeyClient.isTrusted", false),
        .tapState = orvane::unimplemented<HotkeyTapState>("HotkeyClient.tapState", HotkeyTapState::notStarted),
        .canPostEvents = orvane::unimplemented<bool>("HotkeyClient.canPostEvents", false),
        .requestTrust = orvane::unimplemented<bool>("HotkeyClient.requestTrust", false),
        .start = orvane::unimplemented<void>("HotkeyClient.start"),
        .stop = orvane::unimplemented<void>("HotkeyClient.stop"),
        .intents = orvane::unimplemented<ChannelConsumer<HotkeyIntent>>("HotkeyClient.intents"),
    };
}

} // namespace orvane
