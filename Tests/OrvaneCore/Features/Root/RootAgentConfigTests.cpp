/*
 * Checks how the root feature merges an agent configuration into the user's own dictionary and
 * text rules. The fixture starts a store with one term and one snippet; its tests hand over
 * configurations through deliver and compare the resulting terms, rules and save counts. What a
 * delivery does depends on the ones before it, because an import record in the settings tells what
 * the file brought from what the user wrote, so the steps within a test must keep their order. The
 * last test needs no store and takes that record through the settings' JSON form.
 */
#include "RootTestSupport.hpp"

#include "OrvaneCore/Models/AgentConfigImport.hpp"
#include "Platform/Log/Logger.hpp"

namespace orvane::testing {
namespace {

using Kind = TextRule::Kind;
using Rule = AgentConfig::Rule;

// Flattens rules to strings such as "snippet:sig=Best, Ana", with " (off)" added for a disabled
// one, so that one comparison covers kind, trigger, replacement, switch and order. Ids are left
// out because imported rules get fresh ones; tests that care about identity compare ids
// separately.
std::vector<std::string> contents(const TextRules& rules)
{
    std::vector<std::string> out;
    for (const auto& r : rules.rules)
        out.push_back(std::string(rawValue(r.kind)) + ":" + r.trigger + "=" + r.replacement +
                      (r.isEnabled ? "" : " (off)"));
    return out;
}

class AgentConfigTest : public RootTest {
protected:
    TextRule appSnippet{Uuid::random(), Kind::snippet, "sig", "Best, Ana", true};

    void SetUp() override
    {
        // The test count's first identifier is the nil one, which the import reads as a file rule the
        // app did not take; a live identifier is never nil.
        fakes.ids();
        // The term and the snippet set here stand for what the user made in the app. They are in
        // no import record, so a later delivery that lacks them must not remove them.
        State initial = AppFeature::initialState();
        initial.settings.settings.voice.customDictionary = {"Kubernetes"};
        initial.textRules = TextRules{{appSnippet}};
        start(initial);
        store->exhaustivity(Exhaustivity::off);
    }

    // Sends one configuration and then takes in the actions it sets off, so the checks that follow
    // see the settled state. This needs the relaxed exhaustivity from SetUp, as the changes are
    // not spelled out for the store.
    void deliver(const AgentConfig& config)
    {
        store->send(Feature::AgentConfigChanged{config});
        store->skipReceivedActions();
    }
    // Returns a reference into the current store. Copy it to compare across deliveries, and before
    // the store is replaced.
    const State& state() { return store->state(); }
};

TEST_F(AgentConfigTest, aDeliveryAddsToTheAppsOwnAndWhatItDropsGoesAgain)
{
    // The term "kubernetes" differs from the user's "Kubernetes" only in case, so it adds nothing,
    // while "kubectl" and "pnpm" are appended. Triggers match the same way: "SIG" takes the place
    // of "sig", and the file's rules end up in file order.
    deliver(AgentConfig(1, {"kubectl", "kubernetes", "pnpm"},
                        {Rule{"transform", "cube cuttle", "kubectl", true}, Rule{"snippet", "SIG", "— sent by an agent", true}}));
    EXPECT_EQ(state().settings.settings.voice.customDictionary, (std::vector<std::string>{"Kubernetes", "kubectl", "pnpm"}))
        << "the user's spelling of a term stays";
    EXPECT_EQ(contents(state().textRules),
              (std::vector<std::string>{"transform:cube cuttle=kubectl", "snippet:SIG=— sent by an agent"}))
        << "a file rule of an app rule's kind and trigger replaces it";
    ASSERT_EQ(fakes.settings.saveCount(), 1u);
    ASSERT_EQ(fakes.rules.saveCount(), 1u);
    EXPECT_EQ(*fakes.rules.lastSave(), state().textRules);
    const auto transformID = state().textRules.rules[0].id;

    // This delivery lacks "kubectl" and the snippet, so both go. The user's "sig" does not come
    // back, since the file's rule replaced it rather than hiding it.
    deliver(AgentConfig(1, {"kubernetes", "pnpm"}, {Rule{"transform", "cube cuttle", "kubectl", true}}));
    EXPECT_EQ(state().settings.settings.voice.customDictionary, (std::vector<std::string>{"Kubernetes", "pnpm"}));
    EXPECT_EQ(contents(state().textRules), (std::vector<std::string>{"transform:cube cuttle=kubectl"}));
    EXPECT_EQ(state().textRules.rules[0].id, transformID) << "an unchanged rule keeps its id";
}

TEST_F(AgentConfigTest, anEqualDeliveryChangesAndSavesNothingSoSavingNeverLoops)
{
    const AgentConfig config(1, {"pnpm"}, {Rule{"transform", "tee ess ex", "tsx", true}});
    deliver(config);
    // A copy, not a reference, because the deliveries below would otherwise be compared with
    // themselves.
    const State after = state();
    deliver(config);
    deliver(AgentConfig(7, {"pnpm"}, {Rule{"transform", "tee ess ex", "tsx", true}}, "terse"));
    EXPECT_EQ(state(), after) << "version and style are not used";
    EXPECT_EQ(fakes.settings.saveCount(), 1u);
    EXPECT_EQ(fakes.rules.saveCount(), 1u);
}

TEST_F(AgentConfigTest, theAppsOwnEditsSurviveDeliveries)
{
    deliver(AgentConfig(1, {"pnpm"}, {Rule{"transform", "tee ess ex", "tsx", true}}));
    // The user overrides the file's transform in the app and removes the file's term.
    store->send(Feature::Rules{TextRulesFeature::AddTapped{Kind::transform, "Tee Ess Ex", "TSX"}});
    // Removing a term is imitated by editing a copy of the state and starting a new store from it.
    // The copy carries the import record along, so the next delivery still knows that the file
    // once brought "pnpm" and that its absence is the user's doing.
    State edited = state();
    edited.settings.settings.voice.customDictionary = {"Kubernetes"};
    store = nullptr;
    start(edited);
    store->exhaustivity(Exhaustivity::off);

    // The file changes something else: the user's choices stand.
    deliver(AgentConfig(1, {"pnpm", "vite"}, {Rule{"transform", "tee ess ex", "tsx", true}, Rule{"snippet", "br", "Best regards", true}}));
    EXPECT_EQ(state().settings.settings.voice.customDictionary, (std::vector<std::string>{"Kubernetes", "vite"}));
    EXPECT_EQ(contents(state().textRules),
              (std::vector<std::string>{"snippet:sig=Best, Ana", "transform:Tee Ess Ex=TSX", "snippet:br=Best regards"}));

    // The file drops everything: only what it brought goes.
    deliver(AgentConfig{});
    EXPECT_EQ(state().settings.settings.voice.customDictionary, (std::vector<std::string>{"Kubernetes"}));
    EXPECT_EQ(contents(state().textRules), (std::vector<std::string>{"snippet:sig=Best, Ana", "transform:Tee Ess Ex=TSX"}));
}

TEST_F(AgentConfigTest, aChangedFileRuleReplacesTheOldOneAndTheUsersSwitchStandsUntilTheFileChangesIt)
{
    deliver(AgentConfig(1, {}, {Rule{"snippet", "addr", "1 Main St", true}}));
    // The file's rule was appended after the user's snippet, so back() is the imported one. The id
    // is copied to tell later whether the rule was kept or replaced.
    const auto id = state().textRules.rules.back().id;
    store->send(Feature::Rules{TextRulesFeature::SetEnabled{id, false}});
    // The added term makes this a different configuration while the rule stays equal, so the
    // import runs but must leave the user's switch and the id alone.
    deliver(AgentConfig(1, {"x1"}, {Rule{"snippet", "addr", "1 Main St", true}}));
    EXPECT_FALSE(state().textRules.rules.back().isEnabled);
    EXPECT_EQ(state().textRules.rules.back().id, id);
    // Now the file itself turns the rule off and then on again. Each is a change to the file's
    // rule, so the file's value wins over the user's earlier switch and the rule ends enabled.
    deliver(AgentConfig(1, {"x1"}, {Rule{"snippet", "addr", "1 Main St", false}}));
    deliver(AgentConfig(1, {"x1"}, {Rule{"snippet", "addr", "1 Main St", true}}));
    EXPECT_TRUE(state().textRules.rules.back().isEnabled);
    deliver(AgentConfig(1, {"x1"}, {Rule{"snippet", "addr", "2 High St", true}}));
    EXPECT_EQ(contents(state().textRules), (std::vector<std::string>{"snippet:sig=Best, Ana", "snippet:addr=2 High St"}));
    EXPECT_NE(state().textRules.rules.back().id, id);
}

TEST_F(AgentConfigTest, unusableAndUnsafeRulesAreDroppedWithALogLine)
{
    LogCapture logs;
    // Kinds match by exact case, so "Snippet" is as unknown as "macro". The blank trigger and the
    // empty replacement make two more drops, and the escape, the bell and the two-byte control
    // character U+009B three, seven in all. Tab and newline are allowed, so "list" is not counted;
    // "LIST" then replaces it as a later rule of the same kind and trigger, while the snippet
    // "list" stands beside it. The "csi" literal is split because the hex escape would otherwise
    // swallow the following digit.
    deliver(AgentConfig(1, {},
                        {Rule{"Snippet", "a", "b", true}, Rule{"macro", "a", "b", true}, Rule{"snippet", "   ", "b", true},
                         Rule{"snippet", "c", "", true}, Rule{"snippet", "clear", "\x1b[2J", true},
                         Rule{"snippet", "bell", "ding\x07", true}, Rule{"snippet", "csi", "x\xc2\x9b" "1m", true},
                         Rule{"transform", "list", "one\ttwo\nthree", false}, Rule{"transform", "LIST", "later", true},
                         Rule{"snippet", "list", "beside", true}}));
    EXPECT_EQ(contents(state().textRules), (std::vector<std::string>{"snippet:sig=Best, Ana", "transform:LIST=later",
                                                                      "snippet:list=beside"}));
    EXPECT_TRUE(logs.contains("agent config: dropped 7 rules (unknown kind 2, blank trigger or empty replacement 2, "
                              "control characters 3)"));
    // "2J" occurs in the replacement of the dropped "clear" rule, so finding it in an entry would
    // mean that rule text was logged.
    for (const auto& entry : logs.entries())
        EXPECT_EQ(entry.message.find("2J"), std::string::npos) << "no rule text in the log";
}

TEST_F(AgentConfigTest, aRelaunchRemembersWhatTheFileBrought)
{
    deliver(AgentConfig(1, {"pnpm"}, {Rule{"transform", "tee ess ex", "tsx", true}}));
    const auto savedSettings = *fakes.settings.lastSave();
    const auto savedRules = *fakes.rules.lastSave();

    // A relaunch from the saved files, then the same delivery, then one without the rule.
    RootFakes relaunched;
    // Carries on with the first run's id source, so the relaunch does not begin again at the nil
    // identifier that SetUp steps past.
    relaunched.ids = fakes.ids;
    relaunched.settings.stored = savedSettings;
    relaunched.rules.stored = savedRules;
    TestStore<Feature> s(AppFeature::initialState(), [&](DependencyValues& d) { relaunched.install(d); });
    s.exhaustivity(Exhaustivity::off);
    s.send(Feature::Task{});
    s.receive<Feature::Launched>();
    s.skipInFlightEffects();
    s.skipReceivedActions();
    // The launch has added transforms for the dictionary terms that the saved rules lack. The
    // repeated delivery must still count as equal, so neither record is saved.
    s.send(Feature::AgentConfigChanged{AgentConfig(1, {"pnpm"}, {Rule{"transform", "tee ess ex", "tsx", true}})});
    EXPECT_EQ(relaunched.settings.saveCount(), 0u);
    EXPECT_EQ(relaunched.rules.saveCount(), 0u);
    s.send(Feature::AgentConfigChanged{AgentConfig(1, {}, {})});
    s.skipReceivedActions();
    EXPECT_EQ(s.state().settings.settings.voice.customDictionary, std::vector<std::string>{"Kubernetes"});
    // The transform the launch made of the dropped term goes with it; the user's term keeps its own.
    EXPECT_EQ(contents(s.state().textRules),
              (std::vector<std::string>{"snippet:sig=Best, Ana", "transform:Kubernetes=Kubernetes"}));
}

TEST(AgentConfigImport, roundTripsThroughTheSettingsRecord)
{
    OrvaneSettings settings;
    settings.agentConfigImport = AgentConfigImport{
        .dictionary = {"pnpm"},
        .rules = {TextRule{Uuid::random(), TextRule::Kind::transform, "tee", "tsx", true}},
        .addedTerms = {"pnpm"},
    };
    settings.styleRules = StyleRules{}.setting(StyleRules::Style::code, "org.gnome.Terminal");
    settings.skipSmartCleanup = true;
    OrvaneSettings decoded;
    ASSERT_TRUE(decodeValue(toJson(settings), decoded));
    EXPECT_EQ(decoded, settings);

    // Gives two fields the wrong JSON type. Decoding still succeeds: the damaged fields fall back
    // to empty and the voice settings survive. As decoded still holds the good values from above,
    // the checks also show that a damaged field is reset rather than left as it was.
    auto damaged = toJson(settings);
    damaged["agentConfigImport"] = 3;
    damaged["styleRules"] = "x";
    ASSERT_TRUE(decodeValue(damaged, decoded));
    EXPECT_FALSE(decoded.agentConfigImport);
    EXPECT_TRUE(decoded.styleRules.overrides.empty());
    EXPECT_EQ(decoded.voice, settings.voice);
}

} // namespace
} // namespace orvane::testing
