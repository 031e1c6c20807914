#include "OrvaneCore/Features/OnboardingFeature.hpp"

#include "Store/Store.hpp"

#include <array>

namespace orvane {

namespace {

constexpr std::array<OnboardingGate, 7> gateOrder{
    OnboardingGate::location, OnboardingGate::microphone,    OnboardingGate::speech, OnboardingGate::accessibility,
    OnboardingGate::micCheck, OnboardingGate::shortcutCheck, OnboardingGate::proveIt};

} // namespace

std::string_view rawValue(OnboardingGate gate)
{
    switch (gate) {
    case OnboardingGate::location: return "location";
    case OnboardingGate::microphone: return "microphone";
    case OnboardingGate::speech: return "speech";
    case OnboardingGate::accessibility: return "accessibility";
    case OnboardingGate::micCheck: return "micCheck";
    case OnboardingGate::shortcutCheck: return "shortcutCheck";
    case OnboardingGate::proveIt: return "proveIt";
    }
    return "location";
}

std::string_view rawValue(OnboardingFeature::FirstUse firstUse)
{
    switch (firstUse) {
    case OnboardingFeature::FirstUse::messages: return "messages";
    case OnboardingFeature::FirstUse::notes: return "notes";
    case OnboardingFeature::FirstUse::code: return "code";
    }
    return "messages";
}

bool OnboardingFeature::State::passed(OnboardingGate gate) const
{
    using Status = CaptureAuthorization::Status;
    switch (gate) {
    case OnboardingGate::location: return location == InstallLocation::applications;
    case OnboardingGate::microphone: return permissions.capture.microphone == Status::granted;
    case OnboardingGate::speech: return permissions.capture.speech == Status::granted;
    case OnboardingGate::accessibility: return permissions.accessibilityTrusted;
    case OnboardingGate::micCheck: return heardAudio;
    case OnboardingGate::shortcutCheck: return pressedShortcut;
    case OnboardingGate::proveIt: return proved.has_value();
    }
    return false;
}

std::optional<OnboardingGate> OnboardingFeature::State::gate() const
{
    if (mode.replay)
        return mode.replay;
    for (auto gate : gateOrder)
        if (!passed(gate))
            return gate;
    return std::nullopt;
}

Effect<OnboardingFeature::Action> OnboardingFeature::reduce(State& state, const Action& action)
{
    return std::visit(overloaded{
                          [&](const ShortcutDown&) {
                              state.shortcutHeld = true;
                              return Effect<Action>::none();
                          },
                          [&](const ShortcutUp&) {
                              state.shortcutHeld = false;
                              return Effect<Action>::none();
                          },
                          [&](const Remeter&) { return Effect<Action>::none(); },
                          [&](const Delegate&) { return Effect<Action>::none(); },
                      },
                      action);
}

std::ostream& operator<<(std::ostream& out, const OnboardingFeature::State& state)
{
    auto gate = state.gate();
    return out << "Onboarding(gate " << (gate ? rawValue(*gate) : "none") << ", " << state.permissions
               << (state.mode.replay ? ", replay" : ", setup") << (state.proved ? ", proved" : "") << ")";
}

std::ostream& operator<<(std::ostream& out, const OnboardingFeature::Action& action)
{
    const char* names[] = {"shortcutDown", "shortcutUp", "remeter", "delegate"};
    out << names[action.index()];
    if (const auto* delegate = std::get_if<OnboardingFeature::Delegate>(&action)) {
        const char* delegates[] = {"micDeviceChanged", "shortcutChanged", "finished"};
        out << "(" << delegates[delegate->action.index()] << ")";
    }
    return out;
}

} // namespace orvane
