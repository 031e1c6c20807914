#include "OrvaneCore/Features/StyleFeature.hpp"

#include "Store/TestStore.hpp"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using Style = StyleRules::Style;

// The choices change only the overrides: saving them is the record's owner's, so nothing runs.
TEST(StyleFeature, aChoiceChangesTheOverridesAndStartsNothing)
{
    TestStore<StyleFeature> store(StyleRules{});
    const auto prose = StyleRules{}.setting(Style::prose, "Org.Gnome.TextEditor");
    store.send(StyleFeature::SetStyle{"Org.Gnome.TextEditor", Style::prose}, [&](StyleRules& s) { s = prose; });
    store.send(StyleFeature::SetStyle{"", Style::code});
    store.send(StyleFeature::SetStyle{"org.gnome.texteditor", Style::automatic}, [](StyleRules& s) { s = {}; });
    store.finish();
}

} // namespace
} // namespace orvane::testing
