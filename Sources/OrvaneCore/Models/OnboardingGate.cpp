/*
 * Defines the order of the setup steps, their wording, and which one the user still has to do.
 * next and stepNumber go by position alone, while firstPending looks at the actual state and
 * returns the first unmet condition. It keeps nothing between calls, so the answer follows
 * whatever the caller passes in, and a lost permission brings its step back.
 */
#include "OrvaneCore/Models/OnboardingGate.hpp"

namespace orvane {

using Status = CaptureAuthorization::Status;

// Uses the enumerator's value as its position, so reordering the enum renumbers the steps.
int OnboardingGates::stepNumber(OnboardingGate gate) { return static_cast<int>(gate) + 1; }

std::optional<OnboardingGate> OnboardingGates::next(OnboardingGate gate)
{
    // Step numbers start at 1 and array indexes at 0, so a gate's own number is the index of the
    // one after it: value 0 has number 1, and allCases[1] follows. allCases must keep the enum's
    // order for this to hold.
    const int index = stepNumber(gate);
    // The last gate's number equals stepCount, which would be one past the end of the array.
    if (index >= stepCount) return std::nullopt;
    return allCases[static_cast<std::size_t>(index)];
}

std::string_view OnboardingGates::title(OnboardingGate gate)
{
    switch (gate) {
    case OnboardingGate::location: return "Install Orvane Dazav";
    case OnboardingGate::microphone: return "Let Orvane hear you";
    case OnboardingGate::speech: return "Let Orvane turn speech into text";
    case OnboardingGate::accessibility: return "Let Orvane type for you";
    case OnboardingGate::micCheck: return "Test your microphone";
    case OnboardingGate::shortcutCheck: return "Test the key you'll hold";
    case OnboardingGate::proveIt: return "Try it";
    }
    return "";
}

std::string_view OnboardingGates::doneTitle(OnboardingGate gate)
{
    switch (gate) {
    case OnboardingGate::location: return "Running from a place that lasts";
    case OnboardingGate::microphone: return "Microphone access granted";
    case OnboardingGate::speech: return "Speech recognition granted";
    case OnboardingGate::accessibility: return "Orvane can type for you";
    // The three trial steps grant nothing that could be named, so they share one word.
    case OnboardingGate::micCheck:
    case OnboardingGate::shortcutCheck:
    case OnboardingGate::proveIt: return "Done";
    }
    return "";
}

std::string_view OnboardingGates::detail(OnboardingGate gate)
{
    switch (gate) {
    case OnboardingGate::location: return "What you set up for a copy here will not stick.";
    case OnboardingGate::microphone: return "Orvane uses the microphone only while you are holding the key.";
    case OnboardingGate::speech:
        return "Recognition happens on this computer. Nothing you say is sent anywhere.";
    case OnboardingGate::accessibility:
        return "This is what lets Orvane type into whatever app you are using. Without it, dictation still works "
               "\u2014 it just leaves the text on your clipboard.";
    case OnboardingGate::micCheck:
        return "We recommend built-in or wired microphones. Bluetooth devices are less reliable.";
    case OnboardingGate::shortcutCheck:
        return "We recommend a key you never press by accident, at the edge of the keyboard.";
    case OnboardingGate::proveIt:
        return "Hold the key, say a sentence, and watch it appear. Better to find a problem here than in the middle "
               "of your work.";
    }
    return "";
}

std::optional<OnboardingGate> OnboardingGates::firstPending(InstallLocation location,
                                                            const PermissionsSnapshot& permissions, bool heardAudio,
                                                            bool pressedShortcut, bool proved)
{
    // Comes before the permissions, since what is granted to a copy in a temporary folder or on a
    // removable drive would not last.
    if (!permissionsStick(location)) return OnboardingGate::location;
    // Anything but granted holds the user here, whether access was refused or not yet asked for.
    if (permissions.capture.microphone != Status::granted) return OnboardingGate::microphone;
    if (permissions.capture.speech != Status::granted) return OnboardingGate::speech;
    if (!permissions.accessibilityTrusted) return OnboardingGate::accessibility;
    // The remaining three rest on flags from the caller and come last, because trying the key or a
    // sentence makes sense only once access is in place. With all permissions granted, audio heard
    // and no key pressed, the answer is shortcutCheck.
    if (!heardAudio) return OnboardingGate::micCheck;
    if (!pressedShortcut) return OnboardingGate::shortcutCheck;
    if (!proved) return OnboardingGate::proveIt;
    // No gate left means setup is complete.
    return std::nullopt;
}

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
    // Reached only by a value outside the enum, which is then named as the first step.
    return "location";
}

} // namespace orvane
