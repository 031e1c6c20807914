/*
 * Turns a flat list of recognition locales into named, sorted picker entries, with ICU supplying
 * the parsing, names and ordering. choices groups the locales by language and script, picks one
 * locale from each group by the display region, names the group and sorts the result. Identifiers
 * pass through makeLocale, so underscore and hyphen forms behave alike.
 */
#include "CaptureKit/LanguageChoice.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Base/Text.hpp"

namespace orvane {

namespace {

icu::Locale makeLocale(const std::string& identifier)
{
    std::string tag = identifier;
    // Language tags use hyphens, so "de_DE" is parsed as "de-DE".
    std::replace(tag.begin(), tag.end(), '_', '-');
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    // The root locale has an empty language, which is how choices recognises an identifier that
    // did not parse and skips it.
    if (U_FAILURE(status)) return icu::Locale("");
    return locale;
}

std::string utf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string capitalized(const std::string& code)
{
    if (code.empty()) return code;
    std::string out = code;
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

std::optional<std::string> languageName(const std::string& code, const icu::Locale& display)
{
    icu::UnicodeString name;
    icu::Locale(code.c_str()).getDisplayLanguage(display, name);
    std::string text = utf8(name);
    // ICU echoes the code when it has no name for it.
    if (text.empty() || text == code) return std::nullopt;
    return text;
}

std::optional<std::string> scriptName(const std::string& script, const icu::Locale& display)
{
    icu::UnicodeString name;
    // The script is wrapped in a tag with an undetermined language, "Hant" becoming "und-Hant",
    // because ICU names scripts through a locale.
    makeLocale("und-" + script).getDisplayScript(display, name);
    std::string text = utf8(name);
    if (text.empty() || text == script) return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> LanguageChoice::scriptCode(const std::string& localeIdentifier)
{
    icu::Locale locale = makeLocale(localeIdentifier);
    std::string script = locale.getScript();
    // A script written in the identifier wins over the region, so "zh-Hant-CN" gives Hant.
    if (!script.empty()) return script;
    std::string language = locale.getLanguage();
    std::string region = locale.getCountry();
    // Chinese tags often carry only a region, and the region implies the script: "zh-TW" gives
    // Hant and "zh-SG" gives Hans. Plain "zh" or another region stays without a script.
    if (language == "zh" && !region.empty()) {
        if (region == "TW" || region == "HK" || region == "MO") return "Hant";
        if (region == "CN" || region == "SG") return "Hans";
    }
    return std::nullopt;
}

std::vector<LanguageChoice> LanguageChoice::choices(const std::vector<CaptureLocale>& locales,
                                                    const std::string& displayLocale)
{
    icu::Locale display = makeLocale(displayLocale);
    const std::string displayRegion = display.getCountry();

    // keys holds the groups in order of first appearance, which the maps would lose; the stable
    // sort below then keeps that order for equal names.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<CaptureLocale>> groups;
    std::map<std::string, std::string> languageOfKey;
    std::map<std::string, std::optional<std::string>> scriptOfKey;
    for (const auto& captureLocale : locales) {
        std::string language = makeLocale(captureLocale.identifier).getLanguage();
        if (language.empty()) continue;
        std::optional<std::string> script = scriptCode(captureLocale.identifier);
        // "en-US" and "en-GB" share the key "en", while "zh-CN" and "zh-TW" become "zh-Hans" and
        // "zh-Hant" and stay apart.
        std::string key = script ? language + "-" + *script : language;
        if (!groups.count(key)) {
            keys.push_back(key);
            languageOfKey[key] = language;
            scriptOfKey[key] = script;
        }
        groups[key].push_back(captureLocale);
    }

    std::map<std::string, std::set<std::string>> scriptsOfLanguage;
    for (const auto& key : keys) {
        if (scriptOfKey[key]) scriptsOfLanguage[languageOfKey[key]].insert(*scriptOfKey[key]);
    }

    std::vector<LanguageChoice> entries;
    for (const auto& key : keys) {
        const auto& group = groups[key];
        // The group's first locale stands unless one matches the display region. With a display
        // locale that has no region, the match is a locale that has none either.
        const CaptureLocale* representative = &group.front();
        for (const auto& candidate : group) {
            if (std::string(makeLocale(candidate.identifier).getCountry()) == displayRegion) {
                representative = &candidate;
                break;
            }
        }
        const std::string& language = languageOfKey[key];
        // Without an ICU name the code itself is shown with a capital, "xyz" as "Xyz".
        std::string name = languageName(language, display).value_or(capitalized(language));
        const auto& script = scriptOfKey[key];
        // The script is added only where it tells entries apart: with "zh-CN" alone the name is
        // just the language, with "zh-TW" as well both get a suffix.
        if (script && scriptsOfLanguage[language].size() >= 2) {
            if (auto scriptText = scriptName(*script, display)) name += " (" + *scriptText + ")";
        }
        entries.push_back({*representative, name});
    }

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(display, status));
    if (U_SUCCESS(status) && collator) {
        // Secondary strength ignores case but still separates accented letters from plain ones.
        collator->setStrength(icu::Collator::SECONDARY);
        std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
            // ICU functions return early when handed a failed status, so a shared one would let a
            // single failure spoil the comparisons after it.
            UErrorCode compareStatus = U_ZERO_ERROR;
            return collator->compareUTF8(a.name, b.name, compareStatus) == UCOL_LESS;
        });
    } else {
        // Without a collator the lower-cased names are compared byte by byte, so names starting
        // with a non-ASCII letter come after "z".
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return text::lowercased(a.name) < text::lowercased(b.name);
        });
    }
    return entries;
}

std::string localeDisplayName(const std::string& identifier, const std::string& displayLocale)
{
    icu::UnicodeString name;
    makeLocale(identifier).getDisplayName(makeLocale(displayLocale), name);
    std::string text = utf8(name);
    return text.empty() ? identifier : text;
}

} // namespace orvane
