#include "QtMainQueue.hpp"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace orvane {

QtMainQueue::QtMainQueue() = default;

void QtMainQueue::post(std::function<void()> job)
{
    auto* app = QCoreApplication::instance();
    if (!app) return; // the loop is gone at exit: nothing can run any more
    // A queued call on the application object runs on its thread, after the jobs posted before it.
    QMetaObject::invokeMethod(app, [job = std::move(job)] { job(); }, Qt::QueuedConnection);
}

bool QtMainQueue::isMainThread() const
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace orvane
