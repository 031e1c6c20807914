/*
 * Turns stored dictation data into the finished strings, numbers and rows that the main window's
 * pages draw. The functions are free functions that change none of their arguments; the current
 * time, calendar, separator and locale come in as parameters, and the only data kept between calls
 * are two constant tables. Home and Insights both pass their days through chartBars and their
 * counts through groupedInteger, so charts and numbers follow one set of rules. Where a page shows
 * one choice in two places, one function decides it and the other calls it, as rows does with
 * displayedNote.
 */
#include "OrvaneCore/Presentation/Pages.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Features/DictationFeature.hpp"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvane {

// ---- shell -----------------------------------------------------------------------------------------------

namespace MainWindowPages {

// The row order carries meaning beyond the sidebar: info() uses the enum value as an index, so
// each row must stand at its enumerator's position. A new section needs a row at the matching
// place and a larger array size here and in the header.
const std::array<SectionInfo, 9>& sections()
{
    static const std::array<SectionInfo, 9> all{{
        {Section::home, "home", "Dictation", "mic"},
        {Section::insights, "insights", "Insights", "chart.bar"},
        {Section::voice, "voice", "Pro Dazav", "waveform"},
        {Section::dictionary, "dictionary", "Dictionary", "character.book.closed"},
        {Section::snippets, "snippets", "Snippets", "scissors"},
        {Section::style, "style", "Style", "textformat"},
        {Section::transforms, "transforms", "Transforms", "wand.and.sparkles"},
        {Section::scratchpad, "scratchpad", "Scratchpad", "note.text"},
        {Section::agent, "agent", "Agent", "sparkles"},
    }};
    return all;
}

// There is no bounds check, so the argument must be a real enumerator. Section::style has the
// value 5 and reads the sixth row.
const SectionInfo& info(Section section) { return sections()[static_cast<std::size_t>(section)]; }

// The match is exact and case-sensitive, against the raw value and not the title: "home" finds the
// page titled "Dictation", while "Dictation" finds nothing.
std::optional<Section> sectionFromRaw(std::string_view raw)
{
    for (const auto& entry : sections())
        if (entry.rawValue == raw)
            return entry.section;
    return std::nullopt;
}

std::optional<Section> firstUseSection(std::optional<OnboardingFeature::FirstUse> firstUse)
{
    if (!firstUse)
        return std::nullopt;
    switch (*firstUse) {
    case OnboardingFeature::FirstUse::messages: return Section::home;
    case OnboardingFeature::FirstUse::notes: return Section::scratchpad;
    case OnboardingFeature::FirstUse::code: return Section::style;
    }
    // Reached only by a value outside the three enumerators, which then counts as no first use.
    return std::nullopt;
}

} // namespace MainWindowPages

// ---- shared ----------------------------------------------------------------------------------------------

std::string groupedInteger(std::int64_t value, std::string_view separator)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest int64 valid: its magnitude, 2 to the
    // 63rd, does not fit a signed 64-bit integer, so a plain minus would overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three. For 12480
        // that is at i = 2 with three digits left, giving "12,480"; the i > 0 test keeps 480 from
        // becoming ",480".
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// The result has one entry per bar, so a caller can pair the two lists by index. Bars left out by
// the spacing keep an empty string rather than being removed.
std::vector<std::string> dayLabels(const std::vector<ChartBar>& bars, const Calendar& calendar, std::string_view locale)
{
    std::vector<std::string> labels(bars.size());
    if (bars.empty())
        return labels;
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
    const bool week = bars.size() <= 7;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(week ? "EEE" : "MMMd", where, status));
    // Without a usable formatter the chart still gets its full set of labels, all empty.
    if (U_FAILURE(status) || !format)
        return labels;
    // Each bar's day is a midnight in the calendar's zone.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZoneID())));
    // Rounds the division by six up, so at most six labels appear. Thirty bars give a step of 5
    // and labels at 29, 24, 19, 14, 9 and 4; eight bars give a step of 2 and four labels.
    const std::size_t step = week ? 1 : (bars.size() + 5) / 6;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Counted back from the last bar, today, so that it always has its label.
        if ((bars.size() - 1 - i) % step != 0)
            continue;
        icu::UnicodeString out;
        // ICU counts time in milliseconds since the epoch, hence the factor of 1000.
        format->format(bars[i].date.unixSeconds() * 1000.0, out);
        out.toUTF8String(labels[i]);
    }
    return labels;
}

// Heights are relative to the busiest day in the list passed in, so the same day can have a
// different height in another span. The result keeps the order and number of the days.
std::vector<ChartBar> chartBars(const std::vector<UsageStats::Day>& days, double height, double stub)
{
    std::int64_t peak = 0;
    for (const auto& day : days)
        peak = std::max(peak, day.words);
    // A single word still fills the chart rather than half of it.
    const double scale = peak < 2 ? 1.0 : static_cast<double>(peak);
    std::vector<ChartBar> bars;
    bars.reserve(days.size());
    // With a height of 130 and a peak of 200 words, a day of 50 words is 32.5 high; a day of 2
    // words would be 1.3 and is raised to the stub of 3. That day then has the height of an empty
    // one, and only the filled flag tells them apart.
    for (const auto& day : days)
        bars.push_back({day.date, day.words, std::max(static_cast<double>(day.words) * height / scale, stub),
                        day.words != 0});
    return bars;
}

// ---- Dictation home --------------------------------------------------------------------------------------

namespace HomePage {

std::string keyLabel(const HotkeyBinding& binding)
{
    // Named modifiers need the separator that glyphs did without ("Alt+Space", not "AltSpace").
    return binding.displayName();
}

// The binding's mode picks the wording in three of the four parts, so the headline and the first
// step can't disagree about holding or pressing.
Headline headline(const HotkeyBinding& binding)
{
    const bool hold = binding.isHold();
    return {hold ? "Hold" : "Press", keyLabel(binding), hold ? "and talk." : "then talk.",
            hold ? "Hold the key" : "Press the key"};
}

std::array<Figure, 3> figures(const UsageStats& stats, Date now, const Calendar& calendar, std::string_view separator)
{
    using Span = UsageStats::Span;
    // Kept as a number because it is used twice: for the figure and for choosing the singular
    // label when it is exactly 1.
    const auto dictations = stats.totalDictations(Span::allTime, now, calendar);
    return {{{groupedInteger(stats.totalWords(Span::allTime, now, calendar), separator), "total words"},
             {groupedInteger(dictations, separator), dictations == 1 ? "dictation" : "dictations"},
             {groupedInteger(stats.totalWords(Span::week, now, calendar), separator), "this week"}}};
}

// The stub is left at the default of chartBars, so days without words show the same minimum height
// here as on Insights.
std::vector<ChartBar> weekBars(const UsageStats& stats, Date now, const Calendar& calendar)
{
    return chartBars(stats.daysIn(UsageStats::Span::week, now, calendar), weekChartHeight);
}

std::optional<PermissionStep> permissionStep(const PermissionsSnapshot& permissions)
{
    // The advisory's first step, so the page offers the remedy the menu, the settings and the setup offer.
    const auto steps = PermissionAdvisory::steps(permissions);
    if (steps.empty())
        return std::nullopt;
    // The texts and the remedy are copied out of the front element, because the list of steps is
    // local and ends with this call.
    const auto& step = steps.front();
    return PermissionStep{step.pane, step.title, step.detail, step.actionTitle, step.remedy};
}

// Takes the front of the list without sorting, so the caller must pass the newest first. The
// smaller of size and limit keeps the end iterator inside the vector when there are fewer than
// four records.
std::vector<DictationRecord> recentRecords(const std::vector<DictationRecord>& newestFirst)
{
    const auto count = std::min(newestFirst.size(), recentLimit);
    return {newestFirst.begin(), newestFirst.begin() + static_cast<std::ptrdiff_t>(count)};
}

} // namespace HomePage

// ---- Insights --------------------------------------------------------------------------------------------

namespace InsightsPage {

std::string_view spanTitle(UsageStats::Span span)
{
    switch (span) {
    case UsageStats::Span::week: return "This week";
    case UsageStats::Span::month: return "This month";
    case UsageStats::Span::year: return "This year";
    case UsageStats::Span::allTime: return "All time";
    }
    return "";
}

std::string_view tabTitle(Tab tab) { return tab == Tab::usage ? "Usage" : "Where you dictate"; }

// The input is rounded to whole seconds before the unit is chosen, so 3599.6 counts as 3600 and
// reads "1h" rather than "60m". 250 gives "4m 10s" and 3900 gives "1h 5m".
std::string durationText(double seconds)
{
    // A dash stands for a value that is no duration: NaN, an infinity or a negative number. NaN
    // must be caught before llround, which has no defined result for it.
    if (!std::isfinite(seconds) || seconds < 0)
        return "—";
    const auto total = static_cast<std::int64_t>(std::llround(seconds));
    std::vector<std::string> parts;
    if (total >= 3600) {
        // Hours and minutes; the seconds are rounded into the minutes.
        const auto minutes = static_cast<std::int64_t>(std::llround(seconds / 60.0));
        if (minutes / 60 > 0)
            parts.push_back(groupedInteger(minutes / 60) + "h");
        if (minutes % 60 > 0)
            parts.push_back(std::to_string(minutes % 60) + "m");
    } else {
        if (total / 60 > 0)
            parts.push_back(std::to_string(total / 60) + "m");
        if (total % 60 > 0)
            parts.push_back(std::to_string(total % 60) + "s");
    }
    // Only a total of zero leaves both parts out; from one second up at least one part exists.
    if (parts.empty())
        return "0s";
    return text::joined(parts, " ");
}

// Up to 60 bars stand 4 apart; from 61 on the gap drops to 1 to leave room for the bars.
double barSpacing(std::size_t bars) { return bars < 61 ? 4 : 1; }

std::string barHelp(const ChartBar& bar, const Calendar& calendar, std::string_view locale)
{
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, where));
    std::string day;
    // If ICU supplies no formatter the day stays empty, and the text still gives the number of
    // words.
    if (format) {
        // The bar's day is a midnight in the calendar's zone; read in another zone it could fall on the day before.
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZoneID())));
        icu::UnicodeString out;
        format->format(bar.date.unixSeconds() * 1000.0, out);
        out.toUTF8String(day);
    }
    return day + ": " + std::to_string(bar.words) + " words";
}

// The word and dictation figures are summed from the same list of days that makes the bars, so the
// numbers and the chart cover the same period. The typing time and the app totals are asked of the
// stats separately, with the same span, time and calendar.
Content content(const UsageStats& stats, UsageStats::Span span, Date now, const Calendar& calendar,
                std::string_view separator)
{
    Content out;
    // Asked of the whole stats and not of the span, so a quiet week in a longer history does not
    // count as nothing yet.
    out.nothingYet = stats.isEmpty();
    const auto days = stats.daysIn(span, now, calendar);
    std::int64_t words = 0;
    std::int64_t dictations = 0;
    for (const auto& day : days) {
        words += day.words;
        dictations += day.dictations;
    }
    out.figures = {{{groupedInteger(words, separator), "words", std::nullopt},
                    {groupedInteger(dictations, separator), dictations == 1 ? "dictation" : "dictations", std::nullopt},
                    {durationText(stats.secondsToType(span, now, calendar)), "to type", "at 40 wpm"}}};
    out.bars = chartBars(days, chartHeight);
    out.spacing = barSpacing(days.size());
    out.apps = stats.appTotals(span, now, appLimit, calendar);
    return out;
}

} // namespace InsightsPage

// ---- Snippets and Transforms -----------------------------------------------------------------------------

namespace RulesPage {

std::string_view title(TextRule::Kind kind) { return kind == TextRule::Kind::snippet ? "Snippets" : "Transforms"; }

// Any kind other than snippet gets the transform wording; title and composer make the same split,
// so a third kind would need a change in all three.
Hero hero(TextRule::Kind kind)
{
    if (kind == TextRule::Kind::snippet)
        return {"The stuff you shouldn't have to", "re-type.",
                "Say a short phrase, get the long one. Addresses, boilerplate, the link you paste twice a day.",
                {{"\"my address\"", "4 Quay Row, Lindmoor LM2 7QZ"}, {"\"standup\"", "Yesterday: … Today: … Blockers: …"}}};
    return {"Words it keeps getting", "wrong.",
            "Fix a word wherever it appears — a spelling, a bit of capitalisation, a name no recogniser has ever heard "
            "of.",
            {{"\"or vain\"", "Orvane"}, {"\"post gress\"", "Postgres"}}};
}

Composer composer(TextRule::Kind kind, bool editing)
{
    const bool snippet = kind == TextRule::Kind::snippet;
    return {std::string(editing ? "Edit " : "New ") + (snippet ? "snippet" : "transform"),
            snippet ? "When I say" : "Replace", snippet ? "Type this" : "With this", editing ? "Save" : "Add"};
}

// The replacement is tested untrimmed, so a single space is accepted there, while a trigger of
// spaces alone is refused.
bool canCommit(std::string_view trigger, std::string_view replacement)
{
    // Only spaces and tabs are trimmed here; the root trims line breaks as well.
    const auto first = trigger.find_first_not_of(" \t");
    return first != std::string_view::npos && !replacement.empty();
}

// A rule whose two sides differ only in case fixes the spelling of one word, so "postgres" to
// "Postgres" shows the fixed sentence and sets the flag. "post gress" to "Postgres" shows the
// replacement.
TransformBody transformBody(const TextRule& rule)
{
    if (text::equalsIgnoringCase(rule.trigger, rule.replacement))
        return {std::string(alwaysSpelled), true};
    return {rule.replacement, false};
}

} // namespace RulesPage

// ---- Style -----------------------------------------------------------------------------------------------

namespace StylePage {

const std::array<LegendRow, 3>& legend()
{
    // The rows array has a fixed size of three, and the loop below runs over allStyles; this stops
    // the build if the two sizes part.
    static_assert(allStyles.size() == 3);
    static const std::array<LegendRow, 3> rows = [] {
        std::array<LegendRow, 3> made;
        for (std::size_t i = 0; i < allStyles.size(); ++i)
            made[i] = {allStyles[i], std::string(orvane::title(allStyles[i])), std::string(styleDetail(allStyles[i]))};
        return made;
    }();
    return rows;
}

// The orvane:: prefix reaches the function outside this namespace. Without it the lookup would
// also find this function itself.
std::string_view title(StyleRules::Style style) { return orvane::title(style); }

std::optional<CurrentApp> currentApp(const std::optional<TargetApp>& target, const StyleRules& rules)
{
    if (!target || !target->bundleID)
        return std::nullopt;
    const std::string& name = target->localizedName ? *target->localizedName : *target->bundleID;
    // The key is lowercased for the lookup, so overrides must be stored under lowercase
    // identifiers to be found. The returned bundleID keeps the target's own spelling.
    const auto found = rules.overrides.find(text::lowercased(*target->bundleID));
    return CurrentApp{*target->bundleID, "Set for " + name,
                      found == rules.overrides.end() ? StyleRules::Style::automatic : found->second};
}

std::optional<TargetApp> styleTarget(const std::optional<TargetApp>& target,
                                     const std::vector<DictationRecord>& newestFirst)
{
    if (target && target->bundleID)
        return target;
    // The first match wins, which is the newest only because the caller passes the records in that
    // order. Records without an identifier and dictations into this application itself are passed
    // over.
    for (const auto& record : newestFirst) {
        if (record.bundleID && !record.bundleID->empty() && *record.bundleID != DictationFeature::State::ownBundleID()) {
            TargetApp app;
            app.bundleID = record.bundleID;
            app.localizedName = record.appName;
            return app;
        }
    }
    return std::nullopt;
}

std::vector<OverrideRow> overrideRows(const StyleRules& rules)
{
    std::vector<OverrideRow> rows;
    for (const auto& [bundleID, style] : rules.sortedOverrides())
        rows.push_back({bundleID, style, true});
    // Each row starts with a divider, and the last one loses it. The check is needed because
    // back() on an empty vector is undefined.
    if (!rows.empty())
        rows.back().divider = false;
    return rows;
}

} // namespace StylePage

// ---- Scratchpad ------------------------------------------------------------------------------------------

namespace ScratchpadPage {

std::optional<ScratchpadNote> displayedNote(const Scratchpad& scratchpad, const std::optional<Uuid>& openNote)
{
    // An identifier that matches no note, such as one deleted since it was opened, falls through
    // to the front note instead of showing nothing.
    if (openNote)
        for (const auto& note : scratchpad.notes)
            if (note.id == *openNote)
                return note;
    if (scratchpad.notes.empty())
        return std::nullopt;
    return scratchpad.notes.front();
}

// The highlight follows displayedNote rather than openNote, so the list marks the note that is
// really shown, even when none was opened and the front one stands in.
std::vector<Row> rows(const Scratchpad& scratchpad, const std::optional<Uuid>& openNote)
{
    const auto shown = displayedNote(scratchpad, openNote);
    std::vector<Row> out;
    for (const auto& note : scratchpad.notes)
        out.push_back({note.id, note.title(), note.modified, shown && shown->id == note.id});
    return out;
}

} // namespace ScratchpadPage

// ---- Agent -----------------------------------------------------------------------------------------------

namespace AgentPage {

std::vector<std::string> exampleRequests()
{
    return {"Teach Orvane the words RunPod, Kubernetes and Postgres.",
            "Make ‘my email’ expand to " + std::string(exampleAddress) + " when I dictate.",
            "Set my dictation style to British spelling and keep it terse.",
            "What's currently in my Orvane dictionary?"};
}

// Covers the same four tasks as exampleRequests, in the same order, and takes the address from the
// same constant, so the two lists stay in step.
std::vector<std::string> commandLines()
{
    return {"orvane dict add RunPod Kubernetes",
            "orvane rule set snippet \"my email\" \"" + std::string(exampleAddress) + "\"",
            "orvane style set \"British spelling. Keep it terse.\"", "orvane show"};
}

std::string quoted(std::string_view example) { return "“" + std::string(example) + "”"; }

InstallRow installRow(bool isInstalled, const std::optional<AgentInstall::Outcome>& outcome)
{
    InstallRow row;
    // Once there is an outcome the button reads "Install" even if isInstalled is true. The status
    // stays unset until then.
    row.buttonTitle = isInstalled && !outcome ? "Reinstall" : "Install";
    if (outcome) {
        row.status = outcome->text;
        row.failed = outcome->kind == AgentInstall::Outcome::Kind::failed;
    }
    return row;
}

} // namespace AgentPage

} // namespace orvane
