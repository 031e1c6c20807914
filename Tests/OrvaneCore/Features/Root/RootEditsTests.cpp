/*
 * Checks that edits made in the rules, style and scratchpad parts take effect in the root's state
 * and, for rules and styles, in the saved records. The tests send a child's action through the
 * root store, finish the store where a save is expected, and then read the fakes. The scratchpad
 * test instead follows the focus flag into the next dictation.
 */
#include "RootTestSupport.hpp"

namespace orvane::testing {
namespace {

using Kind = TextRule::Kind;
using Style = StyleRules::Style;

class EditsTest : public RootTest {
protected:
    TextRule snippet{Uuid::random(), Kind::snippet, "sig", "Best, Ana", true};
    TextRule transform{Uuid::random(), Kind::transform, "kube", "Kubernetes", true};

    State withRules()
    {
        State s = AppFeature::initialState();
        s.textRules = TextRules{{snippet, transform}};
        return s;
    }
};

TEST_F(EditsTest, aResetBringsBackTheSettingsDictionary)
{
    State initial = withRules();
    // The empty term must yield no transform. The reset therefore drops "kube", makes one
    // transform "Grafana" to "Grafana", and leaves the snippet first and untouched.
    initial.settings.settings.voice.customDictionary = {"Grafana", ""};
    start(initial);
    store->exhaustivity(Exhaustivity::off);
    store->send(Feature::Rules{TextRulesFeature::ResetTransformsTapped{}});
    const auto& rules = store->state().textRules.rules;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], snippet);
    EXPECT_EQ(rules[1].trigger, "Grafana");
    EXPECT_EQ(rules[1].replacement, "Grafana");
    EXPECT_TRUE(rules[1].isEnabled);
    store->finish();
    EXPECT_EQ(fakes.rules.saveCount(), 1u);
}

TEST_F(EditsTest, styleChoicesReachTheSessionAndAreSavedWithTheSettings)
{
    start();
    const auto prose = StyleRules{}.setting(Style::prose, "Org.Gnome.TextEditor");
    store->send(Feature::Style{StyleFeature::SetStyle{"Org.Gnome.TextEditor", Style::prose}}, [&](State& s) {
        s.settings.settings.styleRules = prose;
    });
    // An empty application id is ignored, which the exhaustive store confirms by seeing no state
    // change.
    store->send(Feature::Style{StyleFeature::SetStyle{"", Style::code}}, [](State&) {});
    store->finish();
    EXPECT_EQ(fakes.settings.lastSave()->styleRules, prose);
    start(store->state());
    // The id matches without regard to case, and choosing automatic removes the override instead
    // of storing one, so the rules compare equal to empty ones.
    store->send(Feature::Style{StyleFeature::SetStyle{"org.gnome.texteditor", Style::automatic}}, [&](State& s) {
        s.settings.settings.styleRules = {};
    });
    store->finish();
    EXPECT_EQ(fakes.settings.lastSave()->styleRules, StyleRules{});
}

class ScratchpadTest : public RootTest {};

TEST_F(ScratchpadTest, focusSetsWhereTheNextDictationGoes)
{
    // Each pass starts with the flag opposite to the expected value, so a dictation that left it
    // alone would fail.
    for (const bool focused : {true, false}) {
        State initial = AppFeature::initialState();
        initial.dictation.capturingToScratchpad = !focused; // where the dictation before went
        start(initial);
        store->send(Feature::Scratchpad{ScratchpadFeature::FocusChanged{focused}},
                    [&](State& s) { s.scratchpad.isFocused = focused; });
        store->exhaustivity(Exhaustivity::off);
        store->send(Feature::StartListeningTapped{});
        EXPECT_EQ(store->state().dictation.capturingToScratchpad, focused);
        store->send(Feature::StopListeningTapped{});
        store->skipInFlightEffects();
    }
}

} // namespace
} // namespace orvane::testing
