#pragma once

// The effect that writes one snapshot of a record through its store client. The ticket is taken
// here, on the main thread, with the snapshot, so of two saves that race on the pool the later
// snapshot wins, whichever feature made it.

#include "Store/Dependencies.hpp"
#include "Store/Effect.hpp"

#include <utility>

namespace orvane {

template <class Action, class Client>
Effect<Action> saveRecordEffect(typename Client::Record record)
{
    const auto store = dependency<Client>();
    return Effect<Action>::run([store, record = std::move(record), ticket = store.sequence->next()](Send<Action>) {
        store.saveInOrder(ticket, record);
    });
}

} // namespace orvane
