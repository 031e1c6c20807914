#pragma once

// The app's two ways into the root from the desktop: the toolkit's application state, which becomes
// the app-activation stream, and the settings-pane client's fallback, which opens our own settings.

#include "OrvaneCore/Clients/AppActivationClient.hpp"
#include "OrvaneCore/Features/RootFeature.hpp"
#include "Store/Store.hpp"

#include <QMetaObject>

#include <functional>

class QGuiApplication;
class QObject;

namespace orvane {

// Each change of the application's state to active is one activation of the source.
QMetaObject::Connection feedAppActivations(QGuiApplication& app, AppActivationClient::Source& source);

// A callable for any thread: on the main thread, in `context`'s lifetime, it brings the window
// forward and asks the root to show its settings.
std::function<void()> ownSettingsOpener(Store<AppFeature>& store, QObject* context, std::function<void()> bringForward);

} // namespace orvane
