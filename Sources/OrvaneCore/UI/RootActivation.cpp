#include "OrvaneCore/UI/RootActivation.hpp"

#include "OrvaneCore/UI/Kit/Later.hpp"

#include <QGuiApplication>
#include <QPointer>

namespace orvane {

QMetaObject::Connection feedAppActivations(QGuiApplication& app, AppActivationClient::Source& source)
{
    return QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [&source](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            source.activated();
    });
}

std::function<void()> ownSettingsOpener(Store<AppFeature>& store, QObject* context, std::function<void()> bringForward)
{
    return [&store, guard = QPointer<QObject>(context), bringForward = std::move(bringForward)] {
        // The settings-pane client calls this from a worker; the window and the store live on the main thread.
        QObject* target = guard.data();
        if (!target)
            return;
        kit::later(target, [&store, bringForward] {
            if (bringForward)
                bringForward();
            store.send(AppFeature::SetShowingSettings{true});
        });
    };
}

} // namespace orvane
