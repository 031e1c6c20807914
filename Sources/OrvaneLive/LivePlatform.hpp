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

#include "Store/Dependencies.hpp"

#include <memory>

namespace orvane {

class LivePlatform {
public:
    LivePlatform();
    ~LivePlatform();
    LivePlatform(const LivePlatform&) = delete;
    LivePlatform& operator=(const LivePlatform&) = delete;

    // Sets the capture, hotkey, insertion, secure-input and pasteboard clients to this platform's
    // live values. Values installed here must not outlive the platform.
    void install(DependencyValues& values) const;

    struct Layers;

private:
    std::unique_ptr<Layers> layers_;
};

} // namespace orvane
