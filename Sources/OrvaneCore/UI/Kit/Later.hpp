#pragma once

#include <QObject>

#include <utility>

namespace orvane::kit {

// Runs `work` on the thread of `context` once its event loop turns again, and never once `context` is gone:
// for work that must wait until the signal or the store's send being handled has returned. Any thread may ask.
template <class Work>
void later(QObject* context, Work&& work)
{
    QMetaObject::invokeMethod(context, std::forward<Work>(work), Qt::QueuedConnection);
}

} // namespace orvane::kit
