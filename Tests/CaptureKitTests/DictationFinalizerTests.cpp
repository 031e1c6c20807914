/*
 * Checks how a dictation settles on one outcome from partial texts, a final text, an error or a
 * deadline. Scripted cases feed a fresh finaliser and compare what the last step returns; an empty
 * optional means that step decided nothing, either because it is too early or because an outcome
 * was already given. Time is passed in as plain numbers, so deadlines are tested without waiting.
 * Separate tests cover the state left after resolving, the deadline value and equality.
 */
#include "CaptureKit/DictationFinalizer.hpp"

#include "Support/CaseNames.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using Outcome = std::optional<DictationOutcome>;

// One scripted dictation: the steps feed the finaliser, the last one's result is checked.
struct FinalizerCase {
    const char* name;
    // Returns the result of the step under test; results of earlier steps are dropped unless the
    // script checks them itself.
    std::function<Outcome(DictationFinalizer&)> script;
    Outcome expected;
};

class FinalizerScripts : public ::testing::TestWithParam<FinalizerCase> {};

TEST_P(FinalizerScripts, DecideTheOutcome)
{
    // With this timeout a stop at 100.0 puts the deadline at 100.7, which the times in the scripts
    // are built around.
    DictationFinalizer finalizer(0.7);
    EXPECT_EQ(GetParam().script(finalizer), GetParam().expected) << GetParam().name;
}

// A partial used in place of an empty final counts as finalized, while one used after an error or
// a deadline is only bestEffort. The deadline is inclusive: 100.69 decides nothing, 100.7 does.
// For the second stop, a deadline moved to 101.7 would leave the check at 100.7 undecided, so
// getting an outcome there proves the first one was kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinalizerScripts,
    ::testing::Values(
        FinalizerCase{"empty final falls back to the partial",
                      [](auto& f) { f.receivePartial("hello"); return f.receiveFinal(""); },
                      DictationOutcome::finalized("hello")},
        FinalizerCase{"empty final without partial is nothing", [](auto& f) { return f.receiveFinal(""); },
                      DictationOutcome::nothing()},
        FinalizerCase{"a final text wins over the partial",
                      [](auto& f) { f.receivePartial("hel"); return f.receiveFinal("hello"); },
                      DictationOutcome::finalized("hello")},
        FinalizerCase{"error keeps the partial",
                      [](auto& f) { f.receivePartial("hel"); return f.receiveError(); },
                      DictationOutcome::bestEffort("hel")},
        FinalizerCase{"error without partial", [](auto& f) { return f.receiveError(); }, DictationOutcome::nothing()},
        FinalizerCase{"an empty partial does not erase the last one",
                      [](auto& f) { f.receivePartial("abc"); f.receivePartial(""); return f.receiveError(); },
                      DictationOutcome::bestEffort("abc")},
        FinalizerCase{"whitespace is text",
                      [](auto& f) { f.receivePartial(" "); return f.receiveFinal(""); },
                      DictationOutcome::finalized(" ")},
        FinalizerCase{"deadline just before is undecided",
                      [](auto& f) { f.stop(100.0); return f.checkDeadline(100.69); }, std::nullopt},
        FinalizerCase{"deadline reached gives the partial",
                      [](auto& f) { f.receivePartial("abc"); f.stop(100.0); return f.checkDeadline(100.7); },
                      DictationOutcome::bestEffort("abc")},
        FinalizerCase{"deadline reached without partial",
                      [](auto& f) { f.stop(100.0); return f.checkDeadline(200.0); }, DictationOutcome::nothing()},
        FinalizerCase{"a second stop keeps the first deadline",
                      [](auto& f) { f.stop(100.0); f.stop(101.0); return f.checkDeadline(100.7); },
                      DictationOutcome::nothing()},
        FinalizerCase{"deadline without stop is undecided", [](auto& f) { return f.checkDeadline(1e9); }, std::nullopt},
        FinalizerCase{"NaN uptime decides nothing",
                      [](auto& f) { f.stop(1.0); return f.checkDeadline(std::nan("")); }, std::nullopt},
        FinalizerCase{"a final after the deadline time but before the check wins",
                      [](auto& f) {
                          // Passing 100.7 resolves nothing by itself; only a call to checkDeadline
                          // does. The final text therefore still wins, and the check at 101.0
                          // finds the dictation already resolved and returns nothing.
                          f.stop(100.0);
                          auto outcome = f.receiveFinal("late");
                          EXPECT_EQ(f.checkDeadline(101.0), std::nullopt);
                          return outcome;
                      },
                      DictationOutcome::finalized("late")},
        FinalizerCase{"a final after the deadline resolved is dropped",
                      [](auto& f) { f.stop(100.0); f.checkDeadline(100.7); return f.receiveFinal("late"); },
                      std::nullopt},
        FinalizerCase{"only the first resolution counts",
                      [](auto& f) { f.receiveFinal("one"); EXPECT_EQ(f.receiveError(), std::nullopt); return f.receiveFinal("two"); },
                      std::nullopt}),
    testing::CaseName());

// Once an outcome is out, later input must leave the state alone: the stop sets no deadline and
// "later" does not replace "abc". The final text "done" is not stored as a partial either.
TEST(DictationFinalizer, ResolvedFinalizerIgnoresStopsAndPartials)
{
    DictationFinalizer finalizer(0.7);
    finalizer.receivePartial("abc");
    ASSERT_TRUE(finalizer.receiveFinal("done"));
    finalizer.stop(10.0);
    finalizer.receivePartial("later");
    EXPECT_FALSE(finalizer.deadline());   // the engine then schedules no deadline
    EXPECT_EQ(finalizer.lastPartial(), "abc");
    EXPECT_TRUE(finalizer.isResolved());
}

TEST(DictationFinalizer, StopSetsDeadlineFromTimeout)
{
    DictationFinalizer finalizer(0.7);
    finalizer.stop(10.0);
    ASSERT_TRUE(finalizer.deadline());
    // 10.0 + 0.7 is a floating-point sum, so the comparison allows for rounding in the last
    // digits.
    EXPECT_DOUBLE_EQ(*finalizer.deadline(), 10.7);
}

// A stop on one side alone breaks equality, and the same stop on the other restores it, so the
// deadline takes part in the comparison.
TEST(DictationFinalizer, EqualityComparesAllFieldsAsNumbers)
{
    DictationFinalizer a(0.7), b(0.7);
    EXPECT_EQ(a, b);
    b.stop(1.0);
    EXPECT_NE(a, b);
    a.stop(1.0);
    EXPECT_EQ(a, b);
    // NaN is unequal to itself, so two finalisers built alike with a NaN timeout still differ.
    DictationFinalizer nanA(std::nan("")), nanB(std::nan(""));
    EXPECT_NE(nanA, nanB);
}

} // namespace
} // namespace orvane
