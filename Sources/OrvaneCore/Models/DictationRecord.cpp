/*
 * Names the ways a dictation can be delivered, derives one from an insertion outcome, and turns
 * history records into JSON and back. The names in rawValue serve both directions, since
 * dictationDelivery searches them, so renaming one makes older stored records unreadable. A record
 * is decoded as a whole: a bad delivery or required field refuses it and leaves the caller's
 * object untouched.
 */
#include "OrvaneCore/Models/DictationRecord.hpp"

#include "Base/Json.hpp"

namespace orvane {

std::string_view rawValue(DictationRecord::Delivery delivery)
{
    switch (delivery) {
    case DictationRecord::Delivery::axInsert: return "axInsert";
    case DictationRecord::Delivery::pasteSwap: return "pasteSwap";
    case DictationRecord::Delivery::typed: return "typed";
    case DictationRecord::Delivery::clipboardOnly: return "clipboardOnly";
    case DictationRecord::Delivery::keyboard: return "keyboard";
    case DictationRecord::Delivery::scratchpad: return "scratchpad";
    }
    return "clipboardOnly";
}

std::optional<DictationRecord::Delivery> dictationDelivery(std::string_view raw)
{
    // Goes through allDeliveries, so a delivery missing from that array could be written but not
    // read back.
    for (auto delivery : allDeliveries)
        if (rawValue(delivery) == raw)
            return delivery;
    return std::nullopt;
}

DictationRecord::Delivery deliveryOf(const InsertionOutcome& outcome)
{
    // An outcome without a route counts as left on the clipboard, the same answer as the
    // clipboardOnly route below.
    const auto route = outcome.route();
    if (!route)
        return DictationRecord::Delivery::clipboardOnly;
    switch (*route) {
    case InsertionRoute::axInsert: return DictationRecord::Delivery::axInsert;
    case InsertionRoute::pasteSwap:
    case InsertionRoute::menuPaste: return DictationRecord::Delivery::pasteSwap;
    case InsertionRoute::typeKeystrokes: return DictationRecord::Delivery::typed;
    case InsertionRoute::clipboardOnly: break;
    }
    return DictationRecord::Delivery::clipboardOnly;
}

Json toJson(DictationRecord::Delivery delivery) { return std::string(rawValue(delivery)); }

bool decodeValue(const Json& value, DictationRecord::Delivery& out)
{
    const auto raw = json::asString(value);
    // A missing string and an unknown name both end as no delivery, so one check covers them.
    const auto delivery = raw ? dictationDelivery(*raw) : std::nullopt;
    if (!delivery)
        return false;
    out = *delivery;
    return true;
}

Json toJson(const DictationRecord& record)
{
    Json object = Json::object();
    object["id"] = toJson(record.id);
    object["text"] = record.text;
    object["date"] = toJson(record.date);
    // An absent name leaves its key out instead of writing null; decoding reads both names as
    // optional to match.
    if (record.appName)
        object["appName"] = *record.appName;
    if (record.bundleID)
        object["bundleID"] = *record.bundleID;
    object["delivery"] = toJson(record.delivery);
    return object;
}

bool decodeValue(const Json& value, DictationRecord& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    DictationRecord record{
        .id = r.required<Uuid>("id"),
        .text = r.required<std::string>("text"),
        .date = r.required<Date>("date"),
        .appName = r.optional<std::string>("appName"),
        .bundleID = r.optional<std::string>("bundleID"),
        .delivery = r.required<DictationRecord::Delivery>("delivery"),
    };
    // Asked once, after all six reads. Until it passes, the record may hold fields that could not
    // be read, so it must not reach out before this.
    if (!r.ok())
        return false;
    out = std::move(record);
    return true;
}

Json toJson(const std::vector<DictationRecord>& records)
{
    // Starting from an explicit array makes an empty history come out as [] and keeps the records
    // in the order given.
    Json list = Json::array();
    for (const auto& record : records)
        list.push_back(toJson(record));
    return list;
}

} // namespace orvane
