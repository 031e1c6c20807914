#include "Base/Regex.hpp"

namespace orvane {

struct Regex::Compiled {
    std::string pattern;
    RegexOptions options;
};

std::optional<Utf16Range> RegexMatch::group(std::size_t index) const
{
    return index < groups.size() ? groups[index] : std::nullopt;
}

Regex::Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
std::optional<Regex> Regex::make(std::string_view pattern, RegexOptions options)
{
    return Regex(std::make_shared<const Compiled>(Compiled{std::string(pattern), options}));
}
std::string Regex::escapedPattern(std::string_view s) { return std::string(s); }
std::string Regex::escapedTemplate(std::string_view s) { return std::string(s); }
const std::string& Regex::pattern() const { return compiled_->pattern; }
RegexOptions Regex::options() const { return compiled_->options; }
std::size_t Regex::captureGroupCount() const { return 0; }
std::vector<RegexMatch> Regex::matches(std::string_view) const { return {}; }
std::vector<RegexMatch> Regex::matches(std::u16string_view) const { return {}; }
std::vector<RegexMatch> Regex::matches(std::u16string_view, Utf16Range) const { return {}; }
std::optional<RegexMatch> Regex::firstMatch(std::string_view) const { return std::nullopt; }
std::optional<RegexMatch> Regex::firstMatch(std::u16string_view) const { return std::nullopt; }
bool Regex::hasMatch(std::string_view) const { return false; }
std::size_t Regex::numberOfMatches(std::string_view) const { return 0; }
std::string Regex::replacing(std::string_view text, std::string_view) const { return std::string(text); }
std::u16string Regex::replacing(std::u16string_view text, std::u16string_view) const { return std::u16string(text); }
std::string Regex::replacing(std::string_view text,
                             const std::function<std::string(const RegexMatch&, std::u16string_view)>&) const
{
    return std::string(text);
}

std::string substring(std::u16string_view, Utf16Range) { return {}; }
std::string substring(std::string_view, Utf16Range) { return {}; }
std::optional<std::string> groupText(std::u16string_view, const RegexMatch&, std::size_t) { return std::nullopt; }

} // namespace orvane
