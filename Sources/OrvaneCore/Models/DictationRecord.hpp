#pragma once

#include "Base/Date.hpp"
#include "Base/JsonFwd.hpp"
#include "Base/Uuid.hpp"
#include "InsertionKit/InsertionOutcome.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One entry of the dictation history: what was dictated, when, and into which app.
struct DictationRecord {
    enum class Delivery {
        axInsert,
        pasteSwap,
        typed,
        clipboardOnly,
        keyboard, // read from older files; no outcome maps to it
        scratchpad, // kept in the scratchpad: neither inserted nor copied
    };

    Uuid id;
    std::string text;
    Date date;
    std::optional<std::string> appName;
    std::optional<std::string> bundleID;
    Delivery delivery = Delivery::clipboardOnly;

    bool operator==(const DictationRecord&) const = default;
};

inline constexpr std::array<DictationRecord::Delivery, 6> allDeliveries{
    DictationRecord::Delivery::axInsert,      DictationRecord::Delivery::pasteSwap,
    DictationRecord::Delivery::typed,         DictationRecord::Delivery::clipboardOnly,
    DictationRecord::Delivery::keyboard,      DictationRecord::Delivery::scratchpad};

std::string_view rawValue(DictationRecord::Delivery delivery);
std::optional<DictationRecord::Delivery> dictationDelivery(std::string_view raw);
// How an insertion outcome reached the app: a menu paste counts as a paste, anything that left the
// text only on the clipboard as clipboardOnly.
DictationRecord::Delivery deliveryOf(const InsertionOutcome& outcome);

// {"id","text","date","appName"?,"bundleID"?,"delivery"}; the two names are left out when absent.
Json toJson(DictationRecord::Delivery delivery);
bool decodeValue(const Json& value, DictationRecord::Delivery& out);
Json toJson(const DictationRecord& record);
bool decodeValue(const Json& value, DictationRecord& out);
// The history file: a top-level array, newest first.
Json toJson(const std::vector<DictationRecord>& records);

} // namespace orvane
