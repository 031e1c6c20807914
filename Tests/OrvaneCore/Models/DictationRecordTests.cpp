/*
 * Checks how the outcome of an insertion becomes the delivery kept in a dictation record, and that
 * each delivery survives the trip through its raw value and through JSON. Several outcomes share
 * one delivery: a menu paste counts as a paste swap, and a copy or a secure input block counts as
 * clipboard only.
 */
#include "OrvaneCore/Models/DictationRecord.hpp"
#include "Base/Json.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Delivery = DictationRecord::Delivery;

TEST(DictationRecordDelivery, FromInsertionOutcome)
{
    struct Case {
        InsertionOutcome outcome;
        Delivery delivery;
    } cases[] = {
        {InsertionOutcome::inserted(InsertionRoute::axInsert), Delivery::axInsert},
        {InsertionOutcome::inserted(InsertionRoute::pasteSwap), Delivery::pasteSwap},
        {InsertionOutcome::inserted(InsertionRoute::menuPaste), Delivery::pasteSwap},
        {InsertionOutcome::inserted(InsertionRoute::typeKeystrokes), Delivery::typed},
        {InsertionOutcome::inserted(InsertionRoute::clipboardOnly), Delivery::clipboardOnly},
        {InsertionOutcome::copiedOnly(), Delivery::clipboardOnly},
        {InsertionOutcome::blockedBySecureInput(), Delivery::clipboardOnly},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deliveryOf(c.outcome), c.delivery) << description(c.outcome);
}

TEST(DictationRecordDelivery, RawValuesAreTheCaseNames)
{
    // Walks the list of all deliveries, so a new one listed there is checked without a change
    // here.
    for (auto delivery : allDeliveries) {
        EXPECT_EQ(dictationDelivery(rawValue(delivery)), delivery);
        EXPECT_EQ(json::decode<Delivery>(toJson(delivery)), delivery);
    }
    // Raw values are matched by exact case, so this spelling finds nothing.
    EXPECT_FALSE(dictationDelivery("AXInsert"));
}

} // namespace
} // namespace orvane
