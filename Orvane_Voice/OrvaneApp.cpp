#include "OrvaneApp.hpp"

#include "DockPresence.hpp"
#include "QtMainQueue.hpp"
#include "QuitSignals.hpp"
#include "RecordingHUDPresenter.hpp"
#include "TrayPresenter.hpp"
#include "SoftwareUpdate.hpp"

#include "Base/AppIdentifier.hpp"
#include "OrvaneCore/Clients/ModelInstallGate.hpp"
#include "OrvaneCore/Features/RootStore.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/FloatingPanel.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/MenuKeyFilter.hpp"
#include "OrvaneCore/UI/Onboarding/OnboardingRoute.hpp"
#include "OrvaneCore/UI/Pages/MainWindowView.hpp"
#include "OrvaneCore/UI/Settings/SettingsStores.hpp"
#include "OrvaneCore/UI/RootActivation.hpp"
#include "OrvaneCore/UI/RootFloatingPanels.hpp"
#include "OrvaneCore/UI/RootSheets.hpp"
#include "OrvaneCore/UI/Window/MainWindow.hpp"
#include "OrvaneLive/LivePlatform.hpp"
#include "Platform/Instance/SingleInstance.hpp"
#include "Platform/Log/Logger.hpp"
#include "Runners/MLXCleanupRunner.hpp"
#include "Runners/ParakeetSpeechRunner.hpp"
#include "Store/WorkerPool.hpp"

#include <QApplication>
#include <QMenuBar>
#include <QShortcut>
#include <QSocketNotifier>

#include <malloc.h>

namespace orvane {

namespace {

void nameTheApplication()
{
    kit::installStyle();
    QApplication::setApplicationName(OrvaneBrand::appName);
    QApplication::setDesktopFileName(QString::fromUtf8(appIdentifier.data(), static_cast<qsizetype>(appIdentifier.size())));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(statusIcon(MenuBarMenu::Status::listening, toQColor(OrvaneBrand::accent)));
}

// Without a tray the window carries the menu and stays reachable.
void carryTheMenuInTheWindow(MainWindow& window, TrayPresenter& tray, const Logger& log)
{
    log.notice("the desktop has no system tray; the main window carries the menu");
    window.menuBar()->addMenu(&tray.menu())->setText(OrvaneBrand::appName);
    window.setMinimisesOnClose(true);
    window.setNotice("Your desktop has no system tray, so Orvane Dazav keeps its menu here, in its window. "
                     "Closing the window only minimises it; Orvane keeps listening for your key.");
}

// Ctrl+0 brings every window of the app forward; Ctrl+Q asks the quit policy.
void addWindowShortcuts(MainWindow& window, DockPresence& presence)
{
    auto* forward = new QShortcut(QKeySequence("Ctrl+0"), &window);
    QObject::connect(forward, &QShortcut::activated, &window, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !widget->windowFlags().testFlag(Qt::ToolTip)) widget->raise();
        }
    });
    auto* quitShortcut = new QShortcut(QKeySequence::Quit, &window);
    QObject::connect(quitShortcut, &QShortcut::activated, &window, [&presence] { presence.requestTermination(); });
}

// A later start asks this copy to show itself.
std::unique_ptr<QSocketNotifier> answerLaterStarts(InstanceClaim& claim, MainWindow& window,
                                                   std::function<void()> openMainWindow)
{
    if (!claim.server || claim.server->socketDescriptor() < 0) return nullptr;
    auto handover = std::make_unique<QSocketNotifier>(claim.server->socketDescriptor(), QSocketNotifier::Read);
    QObject::connect(handover.get(), &QSocketNotifier::activated, &window, [&claim, open = std::move(openMainWindow)] {
        if (claim.server->acceptRequest()) open();
    });
    return handover;
}

// The setup shows in the window while the root holds its state.
class SetupRouteHost {
public:
    SetupRouteHost(MainWindow& window, Store<AppFeature>& store, bool hasTray)
        : window_(window), store_(store), hasTray_(hasTray) {}

    void follow(const AppFeature::State& state)
    {
        const auto& onboarding = state.onboarding;
        if (onboarding && !route_) {
            route_ = new OnboardingRoute([&store = store_](OnboardingFeature::Action action) {
                store.send(AppFeature::Onboarding{std::move(action)});
            });
            route_->setHasTray(hasTray_);
            window_.setSetupRoute(route_);
        } else if (!onboarding && route_) {
            route_ = nullptr;
            window_.setSetupRoute(nullptr);
        }
        if (route_)
            route_->show(*onboarding, {state.permissions, state.settings.settings.hotkeyBinding});
    }

private:
    MainWindow& window_;
    Store<AppFeature>& store_;
    bool hasTray_;
    OnboardingRoute* route_ = nullptr;
};

// What the process does when a dictation ends.
class DictationEdges {
public:
    explicit DictationEdges(LivePlatform& platform) : platform_(platform) {}

    void follow(const AppFeature::State& state)
    {
        const bool dictating = state.dictation.phase.isActive();
        // Recognition frees much of what it allocated on the workers' heaps; hand those pages back
        // while the app idles, away from the main thread.
        if (wasDictating_ && !dictating) platform_.workers()->submit([] { malloc_trim(0); });
        wasDictating_ = dictating;
    }

private:
    LivePlatform& platform_;
    bool wasDictating_ = false;
};

} // namespace

int OrvaneApp::run(int argc, char** argv)
{
    LivePlatform::prepareProcess();
    QApplication app(argc, argv);
    nameTheApplication();
    const Logger log("app");

    const Updater updater = Updater::inert();
    DockPresence presence([updater] { return updater.sessionInProgress(); });

    // A second copy asks the first to show its window and ends before anything of the root starts.
    auto claim = SingleInstance::claim(SingleInstance::defaultFolder());
    if (claim.outcome == InstanceClaim::Outcome::handedOver) {
        log.info("another copy is running; asked it to show its window");
        presence.quit();
        return 0;
    }
    QuitSignals::install(presence);

    const UpdaterViewModel updates(updater);

    // The live layers outlive the store, whose clients point into them. The platform's worker pool
    // runs the store's effects, the capture engine's work and the cleanup runner's idle release.
    LivePlatform platform;
    // Ends after the store and before the platform: the effects the store cancelled finish on the
    // workers and let go of the platform's layers before those end. The timers still pending (the
    // cleanup model's and the microphone's idle releases) are cancelled with them, so quitting
    // does not wait them out.
    struct SettleWorkers {
        const LivePlatform& platform;
        ~SettleWorkers() { platform.workers()->endAll(std::chrono::seconds(2)); }
    } settleWorkers{platform};
    auto queue = std::make_shared<QtMainQueue>();
    // Each client keeps its runner for as long as the store or an effect holds the client.
    const RootStore::ProClients pro{
        .proSpeech = ParakeetSpeechRunner::clientKeeping(ParakeetSpeechRunner::makeLive()),
        .proCleanup = MLXCleanupRunner::makeLive(platform.workers())->client(),
    };
    // Set once the window exists, before the store's first effect can ask for it.
    std::function<void()> openOwnSettings;
    auto rootStore = RootStore::make(queue, pro, [&](DependencyValues& d) {
        platform.install(d, [&openOwnSettings] { if (openOwnSettings) openOwnSettings(); });
        d.set<ModelInstallGate>(std::make_shared<ModelInstallGate>());
    });
    auto& store = *rootStore;
    // A lone Alt that dictates must not wake the menu bar of the app's own windows.
    kit::MenuKeyFilter menuKeys([&store] { return store.state().settings.settings.hotkeyBinding; });
    app.installEventFilter(&menuKeys);

    MainWindow window;
    window.applyDefaultSize();
    const auto isDark = [] { return Appearance::current() == ColorScheme::dark; };
    auto* pages = new MainWindowView(store);
    window.setPages(pages);

    const auto openMainWindow = [&window] { DockPresence::showInDock(&window); };
    openOwnSettings = ownSettingsOpener(store, &window, openMainWindow);
    feedAppActivations(app, platform.activations());
    RootSheets sheets(store, &window);
    RecordingHUDPresenter hud(floating::hasCompositor());
    TrayPresenter tray({
        .send = [&store](AppFeature::Action action) { store.send(std::move(action)); },
        .openMainWindow = openMainWindow,
        .checkForUpdates = [&updater] { updater.checkForUpdates(); },
        .quit = [&presence] { presence.quit(); },
    });

    // The floating dictate button and the tray hint, which points at the tray icon where the
    // desktop reports one and otherwise stands at the top right with its longer sentence.
    RootFloatingPanels panels(store, [&tray] { return tray.iconFrames(); });

    SetupRouteHost setup(window, store, tray.isTrayAvailable());
    DictationEdges edges(platform);
    const auto refresh = [&](const AppFeature::State& state) {
        hud.update(state.dictation.phase, state.dictation.notice, isDark());
        tray.update(TrayPresenter::inputs(state, updates.canCheckForUpdates));
        setup.follow(state);
        edges.follow(state);
    };
    Subscription observation = store.observeState(refresh);
    refresh(store.state());
    // The overlay and the menu are tinted for the appearance: a change redraws them.
    QObject::connect(&Appearance::shared(), &Appearance::changed, &window, [&] { refresh(store.state()); });

    if (!tray.isTrayAvailable()) carryTheMenuInTheWindow(window, tray, log);

    // Closing the last main window may show the tray hint.
    window.onClosed([&store] {
        DockPresence::hideFromDockIfIdle();
        if (!DockPresence::hasVisibleMainWindow()) store.send(AppFeature::WindowClosed{});
    });
    addWindowShortcuts(window, presence);
    const auto handover = answerLaterStarts(claim, window, openMainWindow);

    openMainWindow();
    store.send(AppFeature::Task{});
    log.info("launched");
    const int status = QApplication::exec();
    log.info("quitting");
    return status;
}

} // namespace orvane
