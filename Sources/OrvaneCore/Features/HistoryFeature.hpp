#pragma once

#include "OrvaneCore/Models/DictationRecord.hpp"
#include "Store/Effect.hpp"
#include "Store/IdentifiedArray.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

// The last dictations, newest first: records each one, copies a past text again, clears the
// list, and saves the whole list after every change but the load. It sends nothing upward.
struct HistoryFeature {
    static constexpr std::size_t maxRecords = 50;

    struct State {
        IdentifiedArray<DictationRecord> records;

        // The list as loaded; of records sharing an id, the first is kept.
        static State loaded(std::vector<DictationRecord> records) { return {IdentifiedArray<DictationRecord>(std::move(records))}; }

        bool operator==(const State&) const = default;
    };

    // The list read at launch: kept as it is, not saved again.
    struct Loaded {
        std::vector<DictationRecord> records;
        bool operator==(const Loaded&) const = default;
    };
    struct Recorded {
        std::string text;
        std::optional<std::string> appName;
        std::optional<std::string> bundleID;
        DictationRecord::Delivery delivery = DictationRecord::Delivery::clipboardOnly;
        bool operator==(const Recorded&) const = default;
    };
    struct CopyTapped {
        Uuid id;
        bool operator==(const CopyTapped&) const = default;
    };
    struct ClearTapped {
        bool operator==(const ClearTapped&) const = default;
    };
    using Action = std::variant<Loaded, Recorded, CopyTapped, ClearTapped>;

    static Effect<Action> reduce(State& state, const Action& action);
};

} // namespace orvane
