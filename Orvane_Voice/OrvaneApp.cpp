#include "OrvaneApp.hpp"

#include "DesktopSession.hpp"
#include "DockPresence.hpp"
#include "QtMainQueue.hpp"
#include "QuitSignals.hpp"
#include "RecordingHUDPresenter.hpp"
#include "TrayPresenter.hpp"
#include "SoftwareUpdate.hpp"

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
#include "Platform/Keyboard/Keyboard.hpp"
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

MenuBarMenu::Status menuStatusOf(AppFeature::MenuStatus status)
{
    switch (status) {
    case AppFeature::MenuStatus::idle: return MenuBarMenu::Status::idle;
    case AppFeature::MenuStatus::listening: return MenuBarMenu::Status::listening;
    case AppFeature::MenuStatus::degraded: return MenuBarMenu::Status::degraded;
    }
    return MenuBarMenu::Status::degraded;
}

MenuBarMenu::Inputs menuInputs(const AppFeature::State& state, const UpdaterViewModel& updates)
{
    MenuBarMenu::Inputs inputs;
    inputs.status = menuStatusOf(state.menuStatus());
    inputs.dictationActive = state.dictation.phase.isActive();
    inputs.binding = state.settings.settings.hotkeyBinding;
    inputs.permissionRows =
        MenuBarMenu::permissionRows(state.permissions.capture, state.permissions.accessibilityTrusted);
    inputs.captureGranted = state.permissions.capture.allGranted();
    inputs.accessibilityTrusted = state.permissions.accessibilityTrusted;
    for (const auto& record : state.history.records) {
        if (inputs.records.size() == MenuBarMenu::recentLimit) break;
        inputs.records.push_back({record.id, record.text});
    }
    inputs.canCheckForUpdates = updates.canCheckForUpdates;
    return inputs;
}

} // namespace

int OrvaneApp::run(int argc, char** argv)
{
    LivePlatform::prepareProcess();
    QApplication app(argc, argv);
    kit::installStyle();
    QApplication::setApplicationName(OrvaneBrand::appName);
    QApplication::setDesktopFileName("ai.zudavezovav.orvane");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(statusIcon(MenuBarMenu::Status::listening, toQColor(OrvaneBrand::accent)));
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
    TrayPresenter tray(
        [&](const MenuBarMenu::Item& item) {
            using C = MenuBarMenu::Command;
            switch (item.command) {
            case C::none: break;
            case C::startListening: store.send(AppFeature::StartListeningTapped{}); break;
            case C::stopListening: store.send(AppFeature::StopListeningTapped{}); break;
            case C::requestCapture: store.send(AppFeature::RequestCaptureTapped{}); break;
            case C::openSettingsPane:
                if (item.pane) store.send(AppFeature::OpenSettingsPaneTapped{*item.pane});
                break;
            case C::copyRecord:
                if (item.record) store.send(AppFeature::History{HistoryFeature::CopyTapped{*item.record}});
                break;
            case C::openMainWindow: openMainWindow(); break;
            case C::replayOnboarding:
                openMainWindow();
                store.send(AppFeature::ReplayOnboardingTapped{});
                break;
            case C::setUpPermissions: store.send(AppFeature::SetUpPermissionsTapped{}); break;
            case C::checkForUpdates: updater.checkForUpdates(); break;
            case C::sendFeedback:
                openMainWindow();
                store.send(AppFeature::Feedback{FeedbackFeature::SetShowing{true}});
                break;
            case C::quit: presence.quit(); break;
            }
        },
        [&store] { store.send(AppFeature::MenuOpened{}); });

    // The floating dictate button and the tray hint, which points at the tray icon where the
    // desktop reports one and otherwise stands at the top right with its longer sentence.
    RootFloatingPanels panels(store, [&tray] { return tray.iconFrames(); });

    bool wasDictating = false;

    // The setup shows in the window while the root holds its state.
    OnboardingRoute* setupRoute = nullptr;
    const auto refresh = [&](const AppFeature::State& state) {
        hud.update(state.dictation.phase, state.dictation.notice, isDark());
        tray.update(menuInputs(state, updates));
        if (state.onboarding && !setupRoute) {
            setupRoute = new OnboardingRoute([&store](OnboardingFeature::Action action) {
                store.send(AppFeature::Onboarding{std::move(action)});
            });
            setupRoute->setHasTray(tray.isTrayAvailable());
            window.setSetupRoute(setupRoute);
        } else if (!state.onboarding && setupRoute) {
            setupRoute = nullptr;
            window.setSetupRoute(nullptr);
        }
        if (setupRoute) setupRoute->show(*state.onboarding);
        const bool dictating = state.dictation.phase.isActive();
        if (dictating && !wasDictating && !state.dictation.startedByClick &&
            DesktopSession::masksMenuKey(state.settings.settings.hotkeyBinding))
            platform.keyboard().tapControlKey();
        // Recognition frees much of what it allocated on the workers' heaps; hand those pages back
        // while the app idles, away from the main thread.
        if (wasDictating && !dictating) platform.workers()->submit([] { malloc_trim(0); });
        wasDictating = dictating;
    };
    Subscription observation = store.observeState(refresh);
    refresh(store.state());
    // The overlay and the menu are tinted for the appearance: a change redraws them.
    QObject::connect(&Appearance::shared(), &Appearance::changed, &window, [&] { refresh(store.state()); });

    if (!tray.isTrayAvailable()) {
        // Without a tray the window carries the menu and stays reachable.
        log.notice("the desktop has no system tray; the main window carries the menu");
        window.menuBar()->addMenu(&tray.menu())->setText(OrvaneBrand::appName);
        window.setMinimisesOnClose(true);
        window.setNotice("Your desktop has no system tray, so Orvane Dazav keeps its menu here, in its window. "
                         "Closing the window only minimises it; Orvane keeps listening for your key.");
    }

    // Closing the last main window may show the tray hint.
    window.onClosed([&store] {
        DockPresence::hideFromDockIfIdle();
        if (!DockPresence::hasVisibleMainWindow()) store.send(AppFeature::WindowClosed{});
    });
    // Brings every window of the app forward.
    auto* forward = new QShortcut(QKeySequence("Ctrl+0"), &window);
    QObject::connect(forward, &QShortcut::activated, &window, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !widget->windowFlags().testFlag(Qt::ToolTip)) widget->raise();
        }
    });
    auto* quitShortcut = new QShortcut(QKeySequence::Quit, &window);
    QObject::connect(quitShortcut, &QShortcut::activated, &window, [&presence] { presence.requestTermination(); });

    // A later start asks this copy to show itself.
    std::unique_ptr<QSocketNotifier> handover;
    if (claim.server && claim.server->socketDescriptor() >= 0) {
        handover = std::make_unique<QSocketNotifier>(claim.server->socketDescriptor(), QSocketNotifier::Read);
        QObject::connect(handover.get(), &QSocketNotifier::activated, &window, [&] {
            if (claim.server->acceptRequest()) openMainWindow();
        });
    }

    openMainWindow();
    store.send(AppFeature::Task{});
    log.info("launched");
    const int status = QApplication::exec();
    log.info("quitting");
    return status;
}

} // namespace orvane
