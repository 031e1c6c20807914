#pragma once

// The one place that builds the desktop's live layers and the engines on them. The app makes one
// LivePlatform before its root store and destroys it after the store: construction builds the
// layers in dependency order, destruction stops the engines and releases everything in reverse.
// Nothing here needs Qt, and nothing else in the process makes a live layer of its own.
//
//     LivePlatform platform;
//     auto root = withDependencies([&](DependencyValues& d) { platform.install(d); },
//                                  [&] { return std::make_unique<Store<AppFeature>>(...); });
//
// Connections to the X server, the accessibility bus and the sound server are opened on first
// use, so making a platform without a desktop succeeds; its clients then report what is missing.

#include "OrvaneCore/Clients/AppActivationClient.hpp"
#include "Store/Dependencies.hpp"

#include <functional>

#include <memory>

namespace orvane {

class WorkerPool;

class LivePlatform {
public:
    // Once, before the GUI toolkit's application object exists. libatspi gives each accessible app's
    // connection to GLib's default main context, so a toolkit loop iterating that context would run
    // libatspi on the main thread beside the accessibility thread, and deadlock there; Qt is told to
    // run its own loop instead, which leaves the default context to nobody.
    static void prepareProcess();

    LivePlatform();
    ~LivePlatform();
    LivePlatform(const LivePlatform&) = delete;
    LivePlatform& operator=(const LivePlatform&) = delete;

    // Sets the worker pool and the capture, hotkey, menu-key, insertion, secure-input, pasteboard,
    // app-activation and settings-pane clients to this platform's live values. openOwnSettings is
    // where a settings pane that the desktop has no program for lands instead: the app's own
    // settings. It may be called from any thread. Values installed here must not outlive the platform.
    void install(DependencyValues& values, std::function<void()> openOwnSettings = {}) const;

    // Where the GUI toolkit reports that the app became active; every activation stream hears it.
    AppActivationClient::Source& activations() const;
    // The pool that runs the store's effects and the capture engine's work; the app's model runners
    // take it too.
    const std::shared_ptr<WorkerPool>& workers() const;

    struct Layers;

private:
    std::unique_ptr<Layers> layers_;
};

} // namespace orvane
