#include "HotkeyKit/HotkeyClient.hpp"

#include "Store/IssueReporter.hpp"

namespace orvane {

HotkeyClient HotkeyClient::of(std::shared_ptr<HotkeyEngine> engine)
{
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

HotkeyClient HotkeyClient::preview()
{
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

HotkeyClient HotkeyClient::test()
{
    return HotkeyClient{
        .isTrusted = unimplemented<bool>("HotkeyClient.isTrusted", false),
        .tapState = unimplemented<HotkeyTapState>("HotkeyClient.tapState", HotkeyTapState::notStarted),
        .canPostEvents = unimplemented<bool>("HotkeyClient.canPostEvents", false),
        .requestTrust = unimplemented<bool>("HotkeyClient.requestTrust", false),
        .start = unimplemented<void>("HotkeyClient.start"),
        .stop = unimplemented<void>("HotkeyClient.stop"),
        .intents = unimplemented<ChannelConsumer<HotkeyIntent>>("HotkeyClient.intents"),
    };
}

} // namespace orvane
