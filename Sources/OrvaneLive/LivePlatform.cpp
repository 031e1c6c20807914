#include "OrvaneLive/LivePlatform.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/CaptureEngine.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "HotkeyKit/HotkeyEngine.hpp"
#include "HotkeyKit/HotkeyTrace.hpp"
#include "HotkeyKit/MenuKeyClient.hpp"
#include "InsertionKit/InsertionClient.hpp"
#include "InsertionKit/InsertionEngine.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/PasteboardClient.hpp"
#include "OrvaneCore/Clients/SecureInputClient.hpp"
#include "OrvaneLive/AccessibilityTrust.hpp"
#include "Platform/Accessibility/AtspiAccessibility.hpp"
#include "Platform/Audio/AudioInput.hpp"
#include "Platform/Keyboard/X11Keyboard.hpp"
#include "Platform/Pasteboard/X11Pasteboard.hpp"
#include "Platform/Speech/SpeechRecognizer.hpp"
#include "Platform/Workspace/X11Workspace.hpp"
#include "Store/Clock.hpp"
#include "Store/IssueReporter.hpp"
#include "Store/WorkerPool.hpp"

#include <cstdlib>
#include <string>

namespace orvane {

namespace {

// The recogniser of every capture. Pocketsphinx with Debian's US English model is the one on-device
// engine; a second engine would be chosen here, and nowhere else.
std::shared_ptr<SpeechEngine> chooseSpeechEngine()
{
    return makeSystemSpeechEngine();
}

// Drops the platform's hold on a layer and reports when somebody else still holds it, since that
// holder would then outlive the layers it was built on.
template <class T>
void release(std::shared_ptr<T>& layer, const char* name)
{
    std::weak_ptr<T> watch = layer;
    layer.reset();
    if (!watch.expired())
        reportIssue(std::string("LivePlatform: ") + name + " is still held after the platform ended");
}

} // namespace

// Declared in the order they are built; each is built only on those above it.
struct LivePlatform::Layers {
    std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>();
    std::shared_ptr<Clock> clock = std::make_shared<LiveClock>();
    std::shared_ptr<AppActivationClient::Source> activations = std::make_shared<AppActivationClient::Source>();
    std::shared_ptr<AtspiAccessibility> accessibility = std::make_shared<AtspiAccessibility>();
    std::shared_ptr<X11Workspace> workspace = std::make_shared<X11Workspace>();
    std::shared_ptr<X11SyntheticInput> syntheticInput = std::make_shared<X11SyntheticInput>();
    std::shared_ptr<X11Pasteboard> pasteboard = std::make_shared<X11Pasteboard>();
    std::shared_ptr<X11Keyboard> keyboard = std::make_shared<X11Keyboard>();
    std::shared_ptr<HotkeyEngine> hotkey = std::make_shared<HotkeyEngine>(HotkeyEngine::Environment{
        .keyboard = keyboard,
        .clock = clock,
        .tracePath = HotkeyTrace::processPath(),
    });
    std::shared_ptr<CaptureEngine> capture =
        CaptureEngine::make(makeSystemAudioInput(), chooseSpeechEngine(), clock, workers);
    std::shared_ptr<InsertionEngine> insertion = std::make_shared<InsertionEngine>(InsertionEngine::Layers{
        accessibility, workspace, syntheticInput, pasteboard, clock,
    });
};

void LivePlatform::prepareProcess()
{
    ::setenv("QT_NO_GLIB", "1", 1);
}

LivePlatform::LivePlatform() : layers_(std::make_unique<Layers>()) {}

LivePlatform::~LivePlatform()
{
    auto& l = *layers_;
    // Engines first, so no tap, capture or insertion is running while the layers go.
    l.hotkey->stop();
    l.capture->stop();
    release(l.insertion, "the insertion engine");
    release(l.capture, "the capture engine");
    release(l.hotkey, "the hotkey engine");
    release(l.keyboard, "the keyboard");
    release(l.pasteboard, "the pasteboard");
    release(l.syntheticInput, "the synthetic input");
    release(l.workspace, "the workspace");
    release(l.accessibility, "the accessibility layer");
}

AppActivationClient::Source& LivePlatform::activations() const { return *layers_->activations; }

const std::shared_ptr<WorkerPool>& LivePlatform::workers() const { return layers_->workers; }

void LivePlatform::install(DependencyValues& values, std::function<void()> openOwnSettings) const
{
    const auto& l = *layers_;
    values.set<WorkerPool>(l.workers);
    values.set<CaptureClient>(CaptureClient::live(l.capture));

    // The desktop's one grantable part is accessibility for typing into apps; keys need no grant.
    values.set<HotkeyClient>(withAccessibilityBus(HotkeyClient::of(l.hotkey), l.accessibility));
    values.set<MenuKeyClient>(MenuKeyClient::live(l.keyboard));

    values.set<InsertionClient>(InsertionClient::of(l.insertion));
    values.set<SecureInputClient>(SecureInputClient::live(l.accessibility, l.workspace));
    values.set<PasteboardClient>(PasteboardClient::live(l.pasteboard));
    values.set<AppActivationClient>(AppActivationClient::of(l.activations));
    values.set<OpenSettingsPaneClient>(OpenSettingsPaneClient::live(std::move(openOwnSettings)));
}

} // namespace orvane
