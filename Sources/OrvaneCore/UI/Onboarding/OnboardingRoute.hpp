#pragma once

// The setup screen: the step strip, the page of the current gate on the left with its footer, and its
// picture or live demonstration on the right. It holds no state: every control sends one action, and the
// host hands it each new state.

#include "OrvaneCore/Features/OnboardingFeature.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class KeyChip;
class SolidButton;
class TextButton;

namespace setup {
class LevelMeter;
class ProofField;
} // namespace setup

class OnboardingRoute : public QWidget {
public:
    using Send = std::function<void(OnboardingFeature::Action)>;

    // Without motion every picture shows its finished or resting state (reduced motion, screenshots).
    explicit OnboardingRoute(Send send, bool animated = true, QWidget* parent = nullptr);

    // Redraws from the state and what the root lends the setup: the page is rebuilt when what it shows
    // changes, live values in place.
    void show(const OnboardingFeature::State& state, const OnboardingFeature::Records& records);
    const std::optional<OnboardingFeature::State>& state() const { return state_; }
    // Whether the desktop has a tray for the app to keep running from once the window closes.
    void setHasTray(bool hasTray);

protected:
    void showEvent(QShowEvent*) override;

private:
    // What a page is built from; the level, the held key and the proof text update in place.
    using PageKey = std::tuple<std::optional<OnboardingGate>, OnboardingFeature::Mode, PermissionsSnapshot,
                               InstallLocation, std::vector<AudioInputDevice>, std::optional<std::string>,
                               HotkeyBinding, bool, bool, bool, std::optional<OnboardingFeature::FirstUse>>;
    static PageKey pageKey(const OnboardingFeature::State& state, const OnboardingFeature::Records& records);
    void rebuild(const OnboardingFeature::State& state);
    QWidget* leftContent(const OnboardingFeature::State& state);
    QWidget* rightContent(const OnboardingFeature::State& state);
    QWidget* permissionLeft(const OnboardingFeature::State& state, OnboardingGate gate);
    QWidget* permissionRight(const OnboardingFeature::State& state, OnboardingGate gate);
    QWidget* micCheck(const OnboardingFeature::State& state);
    QWidget* keyCheck(const OnboardingFeature::State& state);
    QWidget* proveLeft();
    QWidget* mockWindow(const OnboardingFeature::State& state);
    QWidget* finishedLeft(const OnboardingFeature::State& state);
    QWidget* passedCard(const OnboardingFeature::State& state);

    Send send_;
    bool animated_;
    bool taskSent_ = false;
    bool metering_ = false;
    bool hasTray_ = true;
    // How many gates Continue steps past: more than one on a page of passed checks.
    std::size_t continueSteps_ = 1;
    std::optional<OnboardingFeature::State> state_;
    // What the page shown was built with, as the root lent it.
    OnboardingFeature::Records records_;
    std::optional<PageKey> key_;

    QWidget* strip_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
    QVBoxLayout* rightLayout_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    TextButton* skip_ = nullptr;
    SolidButton* continue_ = nullptr;
    setup::LevelMeter* meter_ = nullptr;
    KeyChip* chip_ = nullptr;
    setup::ProofField* proof_ = nullptr;
};

} // namespace orvane
