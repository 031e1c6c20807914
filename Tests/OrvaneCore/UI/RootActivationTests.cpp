// The desktop's ways into the root: the application becoming active, and our own settings opened
// from a worker when the desktop has no settings program for a pane.

#include "Support/Offscreen.hpp"

#include "OrvaneCore/UI/RootActivation.hpp"
#include "Store/MainQueue.hpp"

#include <QApplication>

#include <gtest/gtest.h>

#include <thread>

namespace orvane::testing {
namespace {

TEST(RootActivation, OnlyBecomingActiveTicksEveryOpenStream)
{
    offscreenApp();
    AppActivationClient::Source source;
    const auto connection = feedAppActivations(*qApp, source);
    auto first = source.subscribe();
    auto second = source.subscribe();
    for (auto state : {Qt::ApplicationInactive, Qt::ApplicationActive, Qt::ApplicationHidden, Qt::ApplicationActive})
        emit qApp->applicationStateChanged(state);
    QObject::disconnect(connection);
    emit qApp->applicationStateChanged(Qt::ApplicationActive); // no longer fed
    // A cancelled token reads what is buffered without waiting for more.
    CancellationToken noWait;
    noWait.cancel();
    for (auto* stream : {&first, &second}) {
        EXPECT_TRUE(stream->next(noWait));
        EXPECT_TRUE(stream->next(noWait));
        EXPECT_FALSE(stream->next(noWait));
    }
}

TEST(RootActivation, OwnSettingsOpenOnTheMainThreadFromAWorker)
{
    offscreenApp();
    auto queue = std::make_shared<ManualMainQueue>();
    Store<AppFeature> store(AppFeature::initialState(), queue);
    QObject window;
    int broughtForward = 0;
    const auto open = ownSettingsOpener(store, &window, [&] { ++broughtForward; });
    std::thread worker(open);
    worker.join();
    EXPECT_FALSE(store.state().showingSettings);
    for (int i = 0; i < 100 && !store.state().showingSettings; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(store.state().showingSettings);
    EXPECT_EQ(broughtForward, 1);
}

} // namespace
} // namespace orvane::testing
