/*
 * Turns the settings state and a few records into plain values that the settings views lay out:
 * row lists, labels, flags and sentences. The make functions build a fresh value from their
 * arguments and keep nothing between calls. SettingsTabRefresh::decide reuses them, building a
 * tab's values for the shown and the next state and comparing the two to choose between no work,
 * setting values in place and building the tab again. HotkeyRecorder is the one type here that
 * carries state: start() opens a recording, handle() takes key events one by one, and stop() ends
 * it after an accepted key, on Escape or when called directly.
 */
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"

#include "Base/Text.hpp"
#include "HotkeyKit/HotkeyBindingPolicy.hpp"
#include "HotkeyKit/HotkeyKeyCode.hpp"
#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "Store/Overloaded.hpp"
#include "ZuvavUde/ByteCountText.hpp"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace orvane {

using Pane = SettingsSheetPane::Pane;

// The list is built once, on the first call. fromRaw() searches it, so a new pane has to be added
// here as well as to the switches, or its raw value is not recognised.
const std::vector<Pane>& SettingsSheetPane::all()
{
    static const std::vector<Pane> panes{Pane::general, Pane::dictation, Pane::dictionary, Pane::history, Pane::about};
    return panes;
}

// fromRaw() matches against these strings, so they have to stay distinct. The return after the
// switch covers a value outside the enumerators.
std::string_view SettingsSheetPane::rawValue(Pane pane)
{
    switch (pane) {
    case Pane::general: return "general";
    case Pane::dictation: return "dictation";
    case Pane::dictionary: return "dictionary";
    case Pane::history: return "history";
    case Pane::about: return "about";
    }
    return "general";
}

// Goes through all() and takes the pane whose rawValue() is exactly the same text. Case counts:
// "about" gives Pane::about, "About" gives nothing.
std::optional<Pane> SettingsSheetPane::fromRaw(std::string_view raw)
{
    for (auto pane : all())
        if (rawValue(pane) == raw)
            return pane;
    return std::nullopt;
}

std::string SettingsSheetPane::title(Pane pane)
{
    switch (pane) {
    case Pane::general: return "General";
    case Pane::dictation: return "Dictation";
    case Pane::dictionary: return "Dictionary";
    case Pane::history: return "History";
    case Pane::about: return "About";
    }
    return "";
}

std::string_view SettingsSheetPane::symbol(Pane pane)
{
    switch (pane) {
    case Pane::general: return "slider.horizontal.3";
    case Pane::dictation: return "mic";
    case Pane::dictionary: return "character.book.closed";
    case Pane::history: return "clock.arrow.circlepath";
    case Pane::about: return "info.circle";
    }
    return "";
}

std::string SettingsSheetPane::heading(Pane pane) { return pane == Pane::about ? "ABOUT" : "SETTINGS"; }

// Rows come in a fixed order: the system default, the devices as given, then a row for a saved
// microphone that is not among them. The selection is the saved uid in either case, so the extra
// row is what gives a disconnected microphone an entry to be selected on.
MicrophonePicker MicrophonePicker::make(const std::optional<std::string>& savedUID,
                                        const std::vector<AudioInputDevice>& devices)
{
    MicrophonePicker picker;
    std::string suffix;
    // The first device marked as default lends its name to the first row, as in "System Default
    // (Desk Mic)". With none marked, the suffix stays empty and the label is just "System
    // Default".
    for (const auto& device : devices) {
        if (device.isSystemDefault) {
            suffix = " (" + device.name + ")";
            break;
        }
    }
    picker.rows.push_back({"System Default" + suffix, std::nullopt});
    for (const auto& device : devices)
        picker.rows.push_back({device.name, device.uid});
    // No saved uid means the system default was chosen, so nothing can be missing and no warning
    // is shown.
    if (savedUID && !AudioInputDevice::find(savedUID, devices)) {
        picker.rows.push_back({savedLabel(*savedUID), savedUID});
        picker.showsMissingWarning = true;
    }
    picker.selection = savedUID;
    return picker;
}

// Splits at each colon and keeps empty pieces, so positions are stable. "a:b: Desk Mic:c" gives
// "Desk Mic"; "a:b" has only two parts and "a:b::c" an empty third one, so both come back whole.
std::string MicrophonePicker::savedLabel(const std::string& uid)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto colon = uid.find(':', start);
        // The piece is stored before the end is tested, so the text after the last colon counts as
        // a part too, and a uid without a colon gives one part.
        parts.push_back(uid.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() < 3)
        return uid;
    auto name = text::trimmed(parts[2]);
    return name.empty() ? uid : name;
}

// 50 of 200 gives 0.25. A total below 1 returns early, which also keeps the division from meeting
// zero; 300 of 200 gives 1 and a negative count gives 0.
double ProPagePresentation::downloadFraction(std::int64_t completed, std::int64_t total)
{
    if (total < 1)
        return 0;
    const double fraction = static_cast<double>(completed) / static_cast<double>(total);
    if (fraction <= 0)
        return 0;
    return fraction > 1 ? 1 : fraction;
}

// Fills the page in steps whose order matters: engine, what is on offer, compatibility, install
// state, then the overrides for a build with nothing published, and last the languages. packBytes
// has to hold a function, since calling an empty std::function throws.
ProPagePresentation ProPagePresentation::make(const SettingsFeature::State& state, const PackBytes& packBytes)
{
    ProPagePresentation page;
    page.proVoiceOn = state.settings.voice.proVoiceModel;
    // Both conditions are needed: a model that is installed but switched off still leaves the
    // built-in cleanup at work, and the status says so.
    if (state.proModel.isInstalled() && page.proVoiceOn)
        page.engine = {true, "Pro voice model", "Cleaned by the Orvane model, which keeps code exactly as you said it."};
    else
        page.engine = {false, "Built-in model",
                       "The built-in cleanup is tidying your dictations: spacing, numbers and your dictionary words. "
                       "Good with writing; it does not rephrase."};
    page.versionLabel = state.proVoiceVersionLabel();
    // Nothing to download: the page says so and offers no control that could only fail.
    const bool offered = !state.proVoicePlan.nothingPublished();
    if (offered) {
        page.headline = "Cleanup that keeps code exactly as you said it, and still entirely on this computer.";
        page.facts = ProVoiceFacts::rows();
        page.privacyLine = state.sendsTextForCleanup()
            ? "The Pro models run on this computer. Remote cleanup is on, so text they do not clean is sent to the "
              "endpoint you configured."
            : "Nothing you say is sent anywhere \u2014 the models run on this computer.";
    } else {
        page.headline = state.proVoicePlan.explanation.value_or(ProVoicePlanner::nothingPublishedText);
        // The label was set above for either case, so it has to be taken back here.
        page.versionLabel.reset();
    }

    // Supported leaves the text unset and the warning flag false, so no row results. Each
    // alternative has its own handler; a new one needs a handler here before this compiles.
    std::visit(overloaded{
                   [&](const ProModelCompatibility::SupportedWithCaveat& caveat) { page.compatibilityText = caveat.text; },
                   [&](const ProModelCompatibility::Unsupported& reason) {
                       page.compatibilityText = reason.text;
                       page.compatibilityIsWarning = true;
                   },
                   [](const ProModelCompatibility::Supported&) {},
               },
               state.proModelCompatibility.value);

    std::visit(overloaded{
                   [&](const ProModelInstallState::Absent&) {
                       // Download is shown even when it is disabled. It is enabled only if the
                       // computer can run the models and the plan has components to fetch.
                       page.controls = Controls::download;
                       // A button that would do nothing is never offered as if it would.
                       page.downloadEnabled = state.proModelCompatibility.canRun() && state.proVoicePlan.hasComponents();
                       // The note is for a computer that could run the models but has nothing to
                       // fetch. If it cannot run them, compatibilityText already carries the
                       // reason and no second one is added.
                       if (state.proModelCompatibility.canRun() && !state.proVoicePlan.hasComponents())
                           page.downloadNote = state.proVoicePlan.explanation.value_or(
                               "There is nothing this computer can download yet.");
                   },
                   [&](const ProModelInstallState::Downloading& downloading) {
                       page.controls = Controls::downloading;
                       const auto& p = downloading.progress;
                       page.fraction = downloadFraction(p.completedBytes, p.totalBytes);
                       // The cast cuts the decimals off: a fraction of 0.999 shows 99%, so 100%
                       // appears only once the fraction has reached 1.
                       page.progressLine =
                           "Downloading\u2026 " + std::to_string(static_cast<int>(page.fraction * 100)) + "%";
                       page.progressDetail = ProModelProgress::detailText(p.completedBytes, p.totalBytes, p.bytesPerSecond);
                   },
                   [&](const ProModelInstallState::Installing&) { page.controls = Controls::verifying; },
                   [&](const ProModelInstallState::Preparing&) { page.controls = Controls::preparing; },
                   [&](const ProModelInstallState::Installed&) {
                       page.controls = Controls::installed;
                       if (auto* update = std::get_if<ProVoiceInstallation::NeedsUpdate>(&state.proVoiceInstallation.value)) {
                           // Missing and outdated parts are joined into one list so that the size
                           // in the label covers the whole download.
                           auto parts = update->missing;
                           parts.insert(parts.end(), update->outdated.begin(), update->outdated.end());
                           // An older model put in by hand is used as it is; with nothing newer to
                           // download, the row says so and offers no update that could only fail.
                           std::string olderVersions;
                           // Collects the installed versions of outdated parts that have no
                           // published counterpart. Parts that are published, or whose installed
                           // version is unknown, are passed over. Two such parts at "1.0" and
                           // "1.1" give "1.0, 1.1".
                           for (auto part : update->outdated) {
                               if (std::find(state.proVoicePublished.begin(), state.proVoicePublished.end(), part)
                                   != state.proVoicePublished.end())
                                   continue;
                               const auto version = state.proVoiceInstalledVersions.find(part);
                               if (version == state.proVoiceInstalledVersions.end())
                                   continue;
                               olderVersions += (olderVersions.empty() ? "" : ", ") + version->second;
                           }
                           if (!olderVersions.empty()) {
                               // The last value sets offersUpdate to false; the other branch
                               // leaves it out and gets the default, true.
                               page.update = UpdateRow{"An older version is installed (" + olderVersions
                                                           + "); no newer one is published for this build.",
                                                       "Older version installed", false};
                           } else {
                               const auto size = ByteCountText::file(ProVoice::downloadBytes(parts));
                               // With only missing parts the row speaks of an extra part and a
                               // completion; with only outdated parts, of a newer version and an
                               // update.
                               page.update = UpdateRow{(update->outdated.empty() ? "An extra part is available ("
                                                                                 : "A newer version is available (")
                                                           + size + ")",
                                                       update->missing.empty() ? "Update available" : "Completion available"};
                           }
                       }
                   },
                   [&](const ProModelInstallState::Failed& failed) {
                       page.controls = Controls::failed;
                       page.failure = failed.reason;
                   },
               },
               state.proModel.value);
    // Has to follow both visits, because they set these fields from the compatibility and the
    // install state without looking at whether anything is published.
    if (!offered) {
        page.compatibilityText.reset();
        page.compatibilityIsWarning = false;
        page.downloadNote.reset();
        page.controls = Controls::none;
    }

    // A language needs both: to be available in the state and to be recognised on this computer.
    // The rows below use this list again to tell which languages are installed.
    for (auto language : state.availableLanguages())
        if (state.recognises(language))
            page.pickerChoices.push_back(language);
    page.pickerSelection = state.dictationLanguage();
    // Recognition is tested first, so packBytes is not asked about a language the recogniser
    // cannot hear.
    const auto offersPack = [&](DictationLanguage language) {
        return state.recognises(language) && packBytes(language).has_value();
    };
    page.languageNote = "One language per dictation \u2014 the recogniser cannot switch mid-sentence. ";
    if (!state.recognises(DictationLanguage::korean) && !state.recognises(DictationLanguage::chinese))
        page.languageNote += "The recogniser on this computer hears English only, so no pack is offered for Korean or "
                             "Chinese.";
    else if (offersPack(DictationLanguage::korean) || offersPack(DictationLanguage::chinese))
        page.languageNote += "Korean and Chinese require Pro Dazav, downloaded here.";
    else
        page.languageNote += "Korean and Chinese require Pro Dazav, and no pack of theirs is published for this build.";
    // The order of the tests decides the row. An unrecognised language is unavailable whatever
    // else is known of it, and a running or failed install comes before "Installed", so a failure
    // stays visible even for a language the picker already offers.
    for (auto language : allDictationLanguages) {
        LanguageRow row;
        row.language = language;
        row.name = std::string(displayName(language));
        if (!state.recognises(language)) {
            row.kind = LanguageRow::Kind::unavailable;
            row.text = "Not available here";
        } else if (auto found = state.languageInstalls.find(language); found != state.languageInstalls.end()) {
            if (found->second.failure) {
                row.kind = LanguageRow::Kind::failed;
                row.text = *found->second.failure;
            } else {
                row.kind = LanguageRow::Kind::progress;
                // Until a total is known the row stands at 0 and fraction() is not called.
                row.fraction = found->second.totalBytes < 1 ? 0 : found->second.fraction();
            }
        } else if (std::find(page.pickerChoices.begin(), page.pickerChoices.end(), language) != page.pickerChoices.end()) {
            row.kind = LanguageRow::Kind::installed;
            row.text = "Installed";
        } else if (const auto bytes = packBytes(language)) {
            // Tests whether there is a value, not how large it is: a pack of 0 bytes would still
            // be offered, and only an empty answer means that none is published.
            row.kind = LanguageRow::Kind::install;
            row.text = "Install (" + ByteCountText::file(*bytes) + ")";
        } else {
            row.kind = LanguageRow::Kind::unavailable;
            row.text = "Not published for this build";
        }
        page.languages.push_back(std::move(row));
    }
    return page;
}

namespace {

// The Pro page less what its controls show in place: progress, the switch and the picker's choice.
ProPagePresentation proStructure(ProPagePresentation page)
{
    // A field belongs here only if the view can set it without building the page again. One left
    // out by mistake costs a rebuild on each change; one cleared by mistake gives an update where
    // rows or texts have changed.
    page.fraction = 0;
    page.progressLine.clear();
    page.progressDetail.clear();
    page.proVoiceOn = false;
    page.pickerSelection = DictationLanguage::english;
    // Only the fraction is cleared. A row's kind and text stay, so moving from 42% to 43% is an
    // update, while going from progress to installed rebuilds.
    for (auto& row : page.languages)
        row.fraction = 0;
    return page;
}

// Structure is compared first, so a difference there rebuilds whatever the second pair says. The
// second pair only separates an update from no work, and has to contain the values the tab can set
// in place.
template <class Structure, class Whole>
SettingsTabRefresh::Kind compare(const Structure& shown, const Structure& next, const Whole& shownWhole,
                                 const Whole& nextWhole)
{
    if (!(shown == next))
        return SettingsTabRefresh::Kind::rebuild;
    return shownWhole == nextWhole ? SettingsTabRefresh::Kind::none : SettingsTabRefresh::Kind::update;
}

} // namespace

// Each case reduces both states to what its tab shows, so a change elsewhere in the state gives
// Kind::none. packBytes is used for the intelligence tab alone.
SettingsTabRefresh::Kind SettingsTabRefresh::decide(Tab tab, const SettingsFeature::State& shown,
                                                    const SettingsFeature::State& next,
                                                    const ProPagePresentation::PackBytes& packBytes)
{
    switch (tab) {
    case Tab::general: {
        // The cleanup flag chooses between the two sets of sentences in PrivacyTexts, so a change
        // of it counts as changed text and not as a switch to set.
        const auto structure = [](const SettingsFeature::State& s) {
            return s.sendsTextForCleanup();
        };
        const auto switches = [](const SettingsFeature::State& s) {
            const auto& r = s.settings;
            return std::tuple{r.launchAtLogin, r.showDictateButton, r.playSoundCues, r.appendTrailingSpace};
        };
        return compare(structure(shown), structure(next), switches(shown), switches(next));
    }
    case Tab::dictation: {
        // Choosing another connected microphone changes only the selection and gives an update.
        // Plugging one in changes the rows and rebuilds, and so does moving away from a
        // disconnected one, since its extra row goes.
        const auto structure = [](const SettingsFeature::State& s) {
            auto picker = MicrophonePicker::make(s.settings.micDeviceUID, s.inputDevices);
            return std::tuple{s.settings.hotkeyBinding.displayName(), std::move(picker.rows), picker.showsMissingWarning};
        };
        const auto selection = [](const SettingsFeature::State& s) {
            return MicrophonePicker::make(s.settings.micDeviceUID, s.inputDevices).selection;
        };
        return compare(structure(shown), structure(next), selection(shown), selection(next));
    }
    case Tab::dictionary: {
        const auto structure = [](const SettingsFeature::State& s) {
            return s.sendsTextForCleanup();
        };
        return compare(structure(shown), structure(next), shown.settings.readScreenContext,
                       next.settings.readScreenContext);
    }
    case Tab::intelligence: {
        // Whole pages are built for both states, so anything ProPagePresentation::make derives is
        // compared as it would be shown.
        const auto before = ProPagePresentation::make(shown, packBytes);
        const auto after = ProPagePresentation::make(next, packBytes);
        return compare(proStructure(before), proStructure(after), before, after);
    }
    }
    // Reached only for a value outside the enumerators; building again is the answer that cannot
    // leave old rows standing.
    return Kind::rebuild;
}

// Without a snapshot nothing counts as granted: the three rows still appear, all ungranted, with
// no steps and no accessibility note.
PermissionsPresentation PermissionsPresentation::make(const std::optional<PermissionsSnapshot>& permissions)
{
    using Status = CaptureAuthorization::Status;
    PermissionsPresentation result;
    if (permissions) {
        for (auto& step : PermissionAdvisory::steps(*permissions)) {
            // Both flags are read from the step before it is moved into the result.
            const bool request = step.remedy == PermissionAdvisory::Remedy::request;
            const bool button = step.remedy != PermissionAdvisory::Remedy::blocked;
            result.actionNeeded.push_back({std::move(step), request, button});
        }
        result.showsAccessibilityNote = permissions->onlyAccessibilityMissing();
    }
    // The test for a snapshot comes first so that an empty optional is not dereferenced. Any
    // status other than granted shows as not granted.
    const bool mic = permissions && permissions->capture.microphone == Status::granted;
    const bool speech = permissions && permissions->capture.speech == Status::granted;
    const bool access = permissions && permissions->accessibilityTrusted;
    // Microphone and speech share the capture grant; accessibility has one of its own.
    result.rows = {
        {"Microphone", "Hears your dictation.", mic, Row::Grant::capture},
        {"Speech Recognition", "Transcribes on-device where supported.", speech, Row::Grant::capture},
        {"Accessibility", "Powers the global hotkey and typing into other apps.", access, Row::Grant::accessibility},
    };
    return result;
}

// The two sets make different promises about where text goes, so a change to cleanup has to be
// checked against both. The 50 is written out here, while HistoryPresentation::emptyText() reads
// HistoryFeature::maxRecords, so a new limit has to be entered here by hand.
PrivacyTexts PrivacyTexts::make(bool sendsTextForCleanup)
{
    if (sendsTextForCleanup)
        return {"Orvane never collects what you say, or uses it to train anything.",
                "Recognition runs on this computer. Cleanup is set to use the remote endpoint you configured, so "
                "your dictated text is sent there to be cleaned. Your last 50 dictations and your scratchpad notes "
                "are kept on this computer, in ~/.local/share/Orvane, until you clear them.",
                "Scans your shell history, installed tools, and project names to get a head start. The scan runs "
                "on this computer."};
    return {"Nothing you say or type is ever collected or used to train anything.",
            "Recognition and cleanup both run on this computer. Your dictation never leaves it for us. Your last 50 "
            "dictations and your scratchpad notes are kept on it, in ~/.local/share/Orvane, until you clear them.",
            "Scans your shell history, installed tools, and project names to get a head start. All on this computer "
            "\u2014 nothing you say or type leaves it."};
}

// Tabs that borrow nothing get a default value, which compares equal to the next one and so causes
// no rebuild.
SettingsTabRefresh::Lent SettingsTabRefresh::Lent::of(Tab tab, const SettingsFeature::Records& records)
{
    Lent lent;
    if (tab == Tab::general)
        lent.permissions = records.permissions;
    if (tab == Tab::dictionary) {
        lent.learnedSample = records.learnedTerms.topTerms(LearnedTerms::minimumCount, LearnedWordsPresentation::sampleSize);
        // The count is kept beside the sample because it can change alone: a new term heard too
        // seldom to be a chip still alters the "heard so far" line.
        lent.learnedCount = static_cast<std::int64_t>(records.learnedTerms.termCount());
    }
    return lent;
}

LearnedWordsPresentation LearnedWordsPresentation::make(const LearnedTerms& terms)
{
    auto sample = terms.topTerms(LearnedTerms::minimumCount, sampleSize);
    return make(sample, static_cast<std::int64_t>(terms.termCount()));
}

// Works from a sample and a count, the same two values Lent holds, without needing the terms
// themselves. 24 chips out of 30 terms give "+ 6 more"; no chips but 2 terms give "2 terms heard
// so far".
LearnedWordsPresentation LearnedWordsPresentation::make(const std::vector<std::string>& sample, std::int64_t count)
{
    LearnedWordsPresentation result;
    result.chips = sample;
    const auto shown = static_cast<std::int64_t>(sample.size());
    if (!sample.empty() && count > shown)
        result.moreLine = "+ " + std::to_string(count - shown) + " more";
    // Depends on the count and not on the chips, so terms still waiting to be shown can be cleared
    // too.
    result.showsClear = count > 0;
    // The sentences spell out "three times", while the sample is chosen with
    // LearnedTerms::minimumCount; the two have to be kept in step.
    if (sample.empty())
        result.emptyLine = count > 0 ? std::to_string(count) + (count == 1 ? " term" : " terms") +
                                           " heard so far. A term shows here once you have dictated it three times."
                                     : "No learned words yet. A term shows here once you have dictated it three times.";
    return result;
}

std::string HistoryPresentation::emptyText()
{
    return "Your last " + std::to_string(HistoryFeature::maxRecords) + " dictations will appear here, re-copyable.";
}

std::string HistoryPresentation::dateText(Date date)
{
    // ICU hands over ownership of the format, hence the unique_ptr. No locale is given, so ICU's
    // default applies. It may return null, which ends in an empty text.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    if (!format)
        return "";
    icu::UnicodeString out;
    // ICU counts time in milliseconds, so the seconds are multiplied by 1000.
    format->format(date.unixSeconds() * 1000.0, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::string HistoryPresentation::metaLine(const DictationRecord& record)
{
    std::vector<std::string> parts;
    if (record.appName)
        parts.push_back(*record.appName);
    parts.push_back(dateText(record.date));
    // At most one delivery note is added; any other delivery leaves the line with just the app
    // name, if known, and the date.
    if (record.delivery == DictationRecord::Delivery::clipboardOnly)
        parts.push_back("copied only");
    else if (record.delivery == DictationRecord::Delivery::scratchpad)
        parts.push_back("in the scratchpad");
    return text::joined(parts, " \u00b7 ");
}

// A binding that matches a preset shows that preset unless the user asked for a custom key; in the
// other cases the ids stay empty and the recorder shows. Double tap depends on the binding alone,
// whichever of the two is shown.
ShortcutCardPresentation ShortcutCardPresentation::make(const HotkeyBinding& binding, bool customChosen)
{
    ShortcutCardPresentation card;
    const auto preset = HotkeyPresets::preset(binding);
    if (preset && !customChosen) {
        card.presetID = preset->id();
        card.presetDetail = preset->detail;
    } else {
        card.showsRecorder = true;
    }
    card.showsDoubleTap = binding.isHold();
    return card;
}

const char* ShortcutCardPresentation::recorderHelp()
{
    return "Click, then press the key or combination you want. Keys that would stop working elsewhere on your "
           "computer are refused, with the reason.";
}

void HotkeyRecorder::start()
{
    // A second start() must not clear the keys already held, or a combination in progress could
    // pass for a lone modifier.
    if (recording_)
        return;
    recording_ = true;
    loneModifier_.reset();
    held_.clear();
}

// Also drops the last refusal, which start() does not do. The binding is not touched, so stopping
// midway keeps the old shortcut.
void HotkeyRecorder::stop()
{
    recording_ = false;
    rejection_.reset();
    loneModifier_.reset();
    held_.clear();
}

void HotkeyRecorder::toggle()
{
    if (recording_)
        stop();
    else
        start();
}

// Takes one event and, while recording, either uses it up or turns it into a candidate. binding is
// written only on accepted; its activation is read for the candidate. A refusal leaves the
// recording open, so another key can be tried at once.
HotkeyRecorder::Outcome HotkeyRecorder::handle(const KeyEvent& event, HotkeyBinding& binding)
{
    if (!recording_)
        return Outcome::passedOn;
    // Modifiers are not looked at, so Escape cancels in combinations too and cannot itself be
    // recorded.
    if (event.kind == KeyEvent::Kind::keyDown && event.keyCode == HotkeyKeyCode::escape) {
        stop();
        return Outcome::cancelled;
    }
    std::optional<HotkeyBinding> candidate;
    const auto bit = HotkeyKeyCode::modifier(event.keyCode);
    // Another modifier is involved when one went down since recording started, or when the event
    // reports one held that is not this key's own kind (one held from before recording started).
    const auto othersHeld = [&] {
        // The key's own code is left out, so the answer is the same whether or not it has entered
        // held_ yet.
        const bool pressedHere = std::any_of(held_.begin(), held_.end(), [&](auto code) { return code != event.keyCode; });
        // Masking out the key's own bit makes both ways of reporting work. With an own bit of
        // 0010, a report of 0010 or 0000 leaves nothing, while 0011 leaves 0001 and means another
        // modifier is down.
        return pressedHere || (bit && (event.modifiers.rawValue & ~bit->rawValue) != 0);
    };
    switch (event.kind) {
    case KeyEvent::Kind::modifierDown:
        // Caps Lock and keys that are no modifier give nothing; a second modifier spoils the first.
        if (!bit) {
            loneModifier_.reset();
            return Outcome::consumed;
        }
        // Assigned on each press: Shift down makes Shift the lone key, Control down after it
        // clears that. Releasing both then gives no candidate, since the second press left no lone
        // key behind.
        loneModifier_ = othersHeld() ? std::nullopt : std::optional(event.keyCode);
        // A press repeated without a release between must not list the key twice.
        if (std::find(held_.begin(), held_.end(), event.keyCode) == held_.end())
            held_.push_back(event.keyCode);
        return Outcome::consumed;
    case KeyEvent::Kind::modifierUp: {
        // Has to be worked out before loneModifier_ is reset below. The others are tested again
        // because this event may report a modifier whose press was not seen here.
        const bool lone = bit && loneModifier_ == event.keyCode && !othersHeld();
        std::erase(held_, event.keyCode);
        loneModifier_.reset();
        if (!lone)
            return Outcome::consumed;
        // The modifier is recorded as the key itself, with no modifiers beside it.
        candidate = HotkeyBinding{event.keyCode, HotkeyModifiers::none, binding.activation};
        break;
    }
    case KeyEvent::Kind::keyDown:
        // An ordinary key ends the chance of a lone modifier. If Control with A is refused, the
        // release of Control afterwards does not become a candidate.
        loneModifier_.reset();
        // The modifiers come from the event and not from held_, so those pressed before recording
        // started are included.
        candidate = HotkeyBinding{event.keyCode, event.modifiers, binding.activation};
        break;
    }
    // The candidate is set on both paths that reach this point; the others have returned. On a
    // refusal the message is kept for rejection() until another refusal replaces it or stop()
    // clears it.
    if (auto rejection = HotkeyBindingPolicy::validate(candidate->keyCode, candidate->modifiers)) {
        rejection_ = rejection->message();
        return Outcome::refused;
    }
    binding = *candidate;
    // Clears an earlier refusal and the held keys. Releases that arrive after this are passed on,
    // as recording is over.
    stop();
    return Outcome::accepted;
}

std::string HotkeyRecorder::label(bool recording, const HotkeyBinding& binding)
{
    return recording ? "Press a key\u2026" : binding.displayName();
}

} // namespace orvane
