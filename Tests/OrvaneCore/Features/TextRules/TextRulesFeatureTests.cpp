/*
 * Runs the text rules reducer with a dictionary beside it and checks both the resulting list and
 * what was saved. A small wrapper feature holds the rules and the dictionary in one state, so that
 * a TestStore can drive them. Edits go in through the store, and the saves are read from the fakes
 * after finish has let the effects run.
 */
#include "OrvaneCore/Features/TextRulesFeature.hpp"

#include "Support/RootFakes.hpp"
#include "Store/TestStore.hpp"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using Kind = TextRule::Kind;
using Rules = TextRulesFeature;

// The rules with the dictionary the root would lend them.
struct RulesWithDictionary {
    // Deriving from TextRules lets the reducer under test change the rules in place, while the
    // dictionary is passed to it separately.
    struct State : TextRules {
        std::vector<std::string> dictionary;
        bool operator==(const State&) const = default;
    };
    using Action = Rules::Action;
    static Effect<Action> reduce(State& state, const Action& action)
    {
        return Rules::reduce(state, action, {state.dictionary});
    }
};
using State = RulesWithDictionary::State;

class TextRulesTest : public ::testing::Test {
protected:
    RootFakes fakes;
    TextRule snippet{Uuid::random(), Kind::snippet, "sig", "Best, Ana", true};
    TextRule transform{Uuid::random(), Kind::transform, "kube", "Kubernetes", true};
    // A pointer because each test first builds its own initial state and only then calls start.
    std::unique_ptr<TestStore<RulesWithDictionary>> store;

    State withRules()
    {
        State s;
        s.rules = {snippet, transform};
        return s;
    }
    void start(State initial)
    {
        store = std::make_unique<TestStore<RulesWithDictionary>>(
            std::move(initial), [this](DependencyValues& values) { fakes.install(values); });
    }
};

TEST_F(TextRulesTest, everyRuleEditChangesTheOneListAndSaves)
{
    start(withRules());
    store->send(Rules::SetEnabled{transform.id, false}, [&](State& s) { s.rules[1].isEnabled = false; });
    store->send(Rules::RemoveTapped{snippet.id}, [&](State& s) { s.rules.erase(s.rules.begin()); });
    store->finish();
    // The cast drops the dictionary, which is not part of what is saved.
    EXPECT_EQ(fakes.rules.lastSave(), static_cast<const TextRules&>(store->state()));
}

TEST_F(TextRulesTest, anEditThatChangesNothingStillWritesTheRules)
{
    // An empty replacement, a blank trigger and two unknown IDs: none of them may alter the list.
    const std::vector<Rules::Action> edits{
        Rules::UpdateTapped{snippet.id, "sig", ""},
        Rules::AddTapped{TextRule::Kind::snippet, "   ", "x"},
        Rules::RemoveTapped{Uuid::random()},
        Rules::SetEnabled{Uuid::random(), false},
    };
    for (const auto& edit : edits) {
        // New fakes for each edit, so the list of saves must hold exactly one entry, equal to the
        // starting rules.
        RootFakes f;
        TestStore<RulesWithDictionary> s(withRules(), [&](DependencyValues& d) { f.install(d); });
        s.send(edit);
        s.finish();
        EXPECT_EQ(f.rules.saves.value(), std::vector<TextRules>{withRules()}) << edit;
    }
}

TEST_F(TextRulesTest, anAddedSnippetReplacesOneOfTheSameTriggerAndStandsLast)
{
    State initial = withRules();
    // Same trigger as the new snippet but another kind, so it must survive. The list goes from
    // sig, kube, SIG to kube, SIG, and then the new snippet; "sig" is replaced although its
    // capitals differ.
    initial.rules.push_back(TextRule{Uuid::random(), Kind::transform, "SIG", "signature", true});
    start(initial);
    // The new rule gets an ID the test cannot know, so the full state is not spelled out.
    store->exhaustivity(Exhaustivity::off);
    store->send(Rules::AddTapped{Kind::snippet, "SIG", "Cheers"});
    const auto& rules = store->state().rules;
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].id, transform.id);
    EXPECT_EQ(rules[1].trigger, "SIG");
    EXPECT_EQ(rules[1].kind, Kind::transform);
    EXPECT_EQ(rules[2].replacement, "Cheers");
    EXPECT_NE(rules[2].id, snippet.id);
    store->skipReceivedActions();
}

TEST_F(TextRulesTest, resettingTransformsKeepsSnippetsAndBringsBackTheDictionary)
{
    State initial = withRules();
    // The empty word makes no rule, which leaves two: the snippet and "Grafana" mapped to itself.
    // The "kube" transform is gone.
    initial.dictionary = {"Grafana", ""};
    start(initial);
    store->exhaustivity(Exhaustivity::off);
    store->send(Rules::ResetTransformsTapped{});
    const auto& rules = store->state().rules;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], snippet);
    EXPECT_EQ(rules[1].trigger, "Grafana");
    EXPECT_EQ(rules[1].replacement, "Grafana");
    EXPECT_TRUE(rules[1].isEnabled);
    store->finish();
    EXPECT_EQ(fakes.rules.saveCount(), 1u);
}

} // namespace
} // namespace orvane::testing
