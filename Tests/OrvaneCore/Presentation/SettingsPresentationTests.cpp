/*
 * Checks how the settings window's state becomes the texts, rows and flags that its pages show.
 * Most tests fill a settings state or a small input by hand, call a make function and compare the
 * plain values it returns, so no window, download or microphone is involved. The Pro page also
 * takes a callback that gives the size of a language pack, which lets a test decide what counts as
 * published. The hotkey recorder is the exception: it keeps state between events, so its cases
 * replay whole key sequences through one recorder after starting it.
 */
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using State = SettingsFeature::State;
using Controls = ProPagePresentation::Controls;
using Kind = ProPagePresentation::LanguageRow::Kind;

// Gives the same size for each language, so every pack counts as published. The Install button
// shows it in decimal megabytes: 420,000,000 bytes become "420 MB".
std::int64_t packBytes(DictationLanguage) { return 420'000'000; }

TEST(MicrophonePicker, listsTheDefaultThenDevicesAndKeepsADisconnectedChoice)
{
    // Two devices are marked as default on purpose: the label must name the first and ignore the
    // second. The default row comes on top of the three devices, which makes four rows.
    const std::vector<AudioInputDevice> devices{{"a", "Built-in", true}, {"b", "Headset", true}, {"c", "USB", false}};
    auto picker = MicrophonePicker::make(std::nullopt, devices);
    EXPECT_EQ(picker.rows.front().label, "System Default (Built-in)"); // the first marked default
    EXPECT_EQ(picker.rows.size(), 4u);
    EXPECT_FALSE(picker.showsMissingWarning);

    // The saved microphone is not among the devices, so it gets a row of its own and a warning.
    // The row keeps the full identifier as its value, since replacing it by the label would lose
    // the saved choice; only the label is shortened to the trimmed third field, "Yeti Mic".
    picker = MicrophonePicker::make("usb:1:Yeti Mic :x", {});
    EXPECT_EQ(picker.rows, (std::vector<MicrophonePicker::Row>{{"System Default", std::nullopt},
                                                               {"Yeti Mic", "usb:1:Yeti Mic :x"}}));
    EXPECT_TRUE(picker.showsMissingWarning);

    struct Case {
        const char* uid;
        const char* label;
    };
    // The label falls back to the whole identifier when there is no usable third field: the first
    // has no colons, the second has only blanks in that place, and the third has too few fields.
    for (const auto& c : {Case{"alsa_input.pci-0000", "alsa_input.pci-0000"}, Case{"a: b:  :d", "a: b:  :d"},
                          Case{"a:b", "a:b"}})
        EXPECT_EQ(MicrophonePicker::savedLabel(c.uid), c.label) << c.uid;
}

TEST(ProPage, installControlsFollowTheDownloadState)
{
    // The fields from proModel to plan go into the state, and those after them are what the page
    // must show for it.
    struct Case {
        const char* name;
        ProModelInstallState proModel;
        ProModelCompatibility compatibility;
        ProVoicePlan plan;
        Controls controls;
        bool downloadEnabled;
        bool hasNote;
    };
    // The first list holds the parts to be downloaded, the second those left out, and the text
    // gives a reason if there is one. Leaving out speech alone still allows a download, because
    // cleanup remains planned.
    const ProVoicePlan cleanup{{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    const ProVoicePlan none{{}, {ProComponent::speech, ProComponent::cleanup}, "This computer has 4 GB of memory."};
    const ProModelCompatibility supported{ProModelCompatibility::Supported{}};
    const ProModelCompatibility unsupported{ProModelCompatibility::Unsupported{"Not enough free disk space."}};
    // An absent model needs both a supported computer and a plan with something in it before the
    // button is enabled. After a failure the flag stays true even on an unsupported computer. An
    // unsupported computer gives no download note here; the note comes with the empty plan's
    // reason.
    const Case cases[] = {
        {"absent", {}, supported, cleanup, Controls::download, true, false},
        {"unsupported", {}, unsupported, cleanup, Controls::download, false, false},
        // Nothing planned: the button is disabled and the reason shown, never a dead button.
        {"empty plan", {}, supported, none, Controls::download, false, true},
        {"verifying", {ProModelInstallState::Installing{}}, supported, cleanup, Controls::verifying, true, false},
        {"failed while unsupported", {ProModelInstallState::Failed{"Gone."}}, unsupported, cleanup, Controls::failed,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case keeps one case's model or plan from leaking into the next.
        State state;
        state.proModel = c.proModel;
        state.proModelCompatibility = c.compatibility;
        state.proVoicePlan = c.plan;
        const auto page = ProPagePresentation::make(state, packBytes);
        EXPECT_EQ(page.controls, c.controls);
        EXPECT_EQ(page.downloadEnabled, c.downloadEnabled);
        EXPECT_EQ(page.downloadNote.has_value(), c.hasNote);
    }
}

TEST(ProPage, progressEngineAndUpdateRow)
{
    // The fraction is kept between 0 and 1. A total of 0 gives 0 instead of a division by zero,
    // 150 of 100 is cut to 1, and 333 of 1000 gives 0.333, shown as 33%.
    for (auto [completed, total, fraction, line] :
         {std::tuple{std::int64_t(5), std::int64_t(0), 0.0, "Downloading… 0%"},
          std::tuple{std::int64_t(150), std::int64_t(100), 1.0, "Downloading… 100%"},
          std::tuple{std::int64_t(333), std::int64_t(1000), 0.333, "Downloading… 33%"}}) {
        State state;
        state.proModel = {ProModelInstallState::Downloading{{completed, total, std::nullopt}}};
        // The Pro setting is on during the download to show that the setting alone does not switch
        // the engine.
        state.settings.voice.proVoiceModel = true;
        const auto page = ProPagePresentation::make(state, packBytes);
        EXPECT_DOUBLE_EQ(page.fraction, fraction);
        EXPECT_EQ(page.progressLine, line);
        EXPECT_FALSE(page.engine.pro); // downloading: still the built-in model
    }

    // The engine counts as Pro only when the model is installed and the setting is on, so the same
    // state is checked before and after the setting changes.
    State state;
    state.proModel = {ProModelInstallState::Installed{"1"}};
    EXPECT_FALSE(ProPagePresentation::make(state, packBytes).engine.pro);
    state.settings.voice.proVoiceModel = true;
    EXPECT_TRUE(ProPagePresentation::make(state, packBytes).engine.pro);

    // The first list names parts not yet there and the second parts with a newer version. Each
    // gives its own label and its own accessibility text, so swapping the lists must change both.
    state.proVoiceInstallation = {ProVoiceInstallation::NeedsUpdate{{ProComponent::cleanup}, {}}};
    auto update = ProPagePresentation::make(state, packBytes).update;
    // The row is optional, so the test stops here if it is absent rather than reading through an
    // empty value.
    ASSERT_TRUE(update);
    // Only the beginning of the label is compared, up to the bracket, so the test does not depend
    // on what stands inside it.
    EXPECT_TRUE(update->label.starts_with("An extra part is available ("));
    EXPECT_EQ(update->accessibilityLabel, "Completion available");
    state.proVoiceInstallation = {ProVoiceInstallation::NeedsUpdate{{}, {ProComponent::cleanup}}};
    update = ProPagePresentation::make(state, packBytes).update;
    EXPECT_TRUE(update->label.starts_with("A newer version is available ("));
    EXPECT_EQ(update->accessibilityLabel, "Update available");
    // The installation still asks for an update here, but with no model installed there is nothing
    // to update, so the row must go.
    state.proModel = {};
    EXPECT_FALSE(ProPagePresentation::make(state, packBytes).update);
}

TEST(ProPage, languageRowsAndPicker)
{
    State state;
    // A recogniser that hears all three languages.
    state.captureLocales = {{"en-US", true}, {"ko-KR", true}, {"zh-CN", true}};
    // Korean is the language in force although its pack has failed. It must stay the picker's
    // selection while being left out of the choices, so the page does not silently show another
    // language as chosen.
    state.settings.sttLocaleIdentifier = "ko-KR";
    // Only the Chinese artifact is on disk. English counts as installed without one, which is why
    // rows 0 and 2 are both installed below.
    state.installedCleanupArtifacts = {"cleanup-zh"};
    // An install record that carries an error makes the row failed; the same record without one,
    // further down, makes it a row in progress.
    state.languageInstalls[DictationLanguage::korean] = {DictationLanguage::korean, 0, 0, "No cleanup model is published for 한국어 yet."};
    auto page = ProPagePresentation::make(state, packBytes);
    EXPECT_EQ(page.pickerChoices, (std::vector{DictationLanguage::english, DictationLanguage::chinese}));
    EXPECT_EQ(page.pickerSelection, DictationLanguage::korean);
    EXPECT_EQ(page.languages[0].kind, Kind::installed);
    EXPECT_EQ(page.languages[1].kind, Kind::failed);
    EXPECT_EQ(page.languages[2].kind, Kind::installed);

    state.languageInstalls[DictationLanguage::korean] = {DictationLanguage::korean, 0, 0, std::nullopt};
    // Without its artifact and with no install record, Chinese goes back to offering the install
    // with its size.
    state.installedCleanupArtifacts.clear();
    page = ProPagePresentation::make(state, packBytes);
    EXPECT_EQ(page.languages[1].kind, Kind::progress);
    // Both counts in the record are 0, so the fraction has to be 0 and not the result of 0 / 0.
    EXPECT_EQ(page.languages[1].fraction, 0);
    EXPECT_EQ(page.languages[2].kind, Kind::install);
    EXPECT_EQ(page.languages[2].text, "Install (420 MB)");
    EXPECT_EQ(page.languageNote, "One language per dictation — the recogniser cannot switch mid-sentence. Korean and "
                                 "Chinese require Pro Dazav, downloaded here.");

    // A pack that is not published is never offered for download.
    page = ProPagePresentation::make(state, [](DictationLanguage) { return std::optional<std::int64_t>(); });
    EXPECT_EQ(page.languages[2].kind, Kind::unavailable);
    EXPECT_EQ(page.languages[2].text, "Not published for this build");
    EXPECT_EQ(page.languageNote, "One language per dictation — the recogniser cannot switch mid-sentence. Korean and "
                                 "Chinese require Pro Dazav, and no pack of theirs is published for this build.");
}

TEST(ProPage, languagesNoRecogniserHereHearsAreNeitherOfferedNorChosen)
{
    // As on Linux: the built-in recogniser hears US English only, whatever packs lie on disk.
    State state;
    state.captureLocales = {{"en-US", true}};
    // The Chinese pack is on disk, yet its row must be unavailable: a pack cleans up text but
    // cannot make the recogniser hear the language.
    state.installedCleanupArtifacts = {"cleanup-zh"};
    // The braced list copies the locales before the loop starts, so assigning to the state inside
    // the loop does not change what is iterated. The second pass has no locales at all and must
    // still give English, as the first does.
    for (const auto& locales : {state.captureLocales, std::vector<CaptureLocale>{}}) {
        state.captureLocales = locales;
        const auto page = ProPagePresentation::make(state, packBytes);
        EXPECT_EQ(page.pickerChoices, std::vector{DictationLanguage::english});
        EXPECT_EQ(page.languages[0].kind, Kind::installed);
        // Both rows say that the language is not available here, not that its pack is unpublished:
        // packBytes still gives a size, so what the recogniser hears is decided before
        // publication.
        for (const auto& row : {page.languages[1], page.languages[2]}) {
            EXPECT_EQ(row.kind, Kind::unavailable) << row.name;
            EXPECT_EQ(row.text, "Not available here");
        }
        EXPECT_EQ(page.languageNote, "One language per dictation — the recogniser cannot switch mid-sentence. The "
                                     "recogniser on this computer hears English only, so no pack is offered for Korean "
                                     "or Chinese.");
    }
}

TEST(ProPage, withNothingPublishedItSaysSoAndOffersNoDownload)
{
    State state;
    // The reason in the plan is the same text the headline must show. That is why the download
    // note has to stay empty below: the page would otherwise say it twice.
    state.proVoicePlan = {{}, {ProComponent::speech, ProComponent::cleanup}, ProVoicePlanner::nothingPublishedText,
                          {ProComponent::cleanup}};
    // This caveat and the older version on the next line would normally have something to show.
    // With nothing published they must be left out too, since they would describe a download the
    // page does not offer.
    state.proModelCompatibility = {ProModelCompatibility::SupportedWithCaveat{"This computer has 7.5 GB of memory."}};
    state.installedMergedCleanupVersion = "v4-mlx-4bit"; // an older model, which nothing here can update
    // A failed earlier download must not bring back its controls either, because trying again
    // could not succeed with nothing to fetch.
    for (const auto& proModel : {ProModelInstallState{}, ProModelInstallState{ProModelInstallState::Failed{"Gone."}}}) {
        state.proModel = proModel;
        const auto page = ProPagePresentation::make(state, packBytes);
        EXPECT_EQ(page.headline, ProVoicePlanner::nothingPublishedText);
        EXPECT_EQ(page.controls, Controls::none);
        EXPECT_TRUE(page.facts.empty());
        EXPECT_TRUE(page.privacyLine.empty());
        EXPECT_FALSE(page.versionLabel);
        EXPECT_FALSE(page.compatibilityText);
        EXPECT_FALSE(page.downloadNote);
    }

    // Published: what the Pro models do here, with nothing claimed for Pro speech.
    state.proVoicePlan = {{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    state.proModel = {};
    const auto page = ProPagePresentation::make(state, packBytes);
    EXPECT_EQ(page.controls, Controls::download);
    EXPECT_FALSE(page.facts.empty());
    // Collects the headline, the privacy line and the second half of each fact, so that a claim
    // about speech is found wherever it stands. Speech is left out of this plan, so praising its
    // accuracy or speed would be untrue.
    std::vector<std::string> texts{page.headline, page.privacyLine};
    for (const auto& fact : page.facts)
        texts.push_back(fact.second);
    for (const auto& text : texts)
        for (const char* claim : {"accurate", "faster", "fewer mistakes"})
            EXPECT_EQ(text.find(claim), std::string::npos) << text;
}

TEST(PrivacyTexts, sayTextLeavesWhenRemoteCleanupIsConfiguredAndOn)
{
    struct Case {
        bool cloudCleanup;
        bool configured;
        bool leaves;
    };
    // All four combinations are tried, since text leaves the computer only when the user's setting
    // is on and a remote service is configured. Either alone changes nothing.
    for (const auto& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                          Case{true, true, true}}) {
        State state;
        state.settings.voice.cloudCleanup = c.cloudCleanup;
        state.remoteCleanupConfigured = c.configured;
        const auto texts = PrivacyTexts::make(state.sendsTextForCleanup());
        const auto page = ProPagePresentation::make(state, packBytes);
        // The general privacy texts and the Pro page's own line are checked together, because they
        // are made by separate calls and must not contradict each other.
        for (const auto& text : {texts.headline, texts.detail, texts.learnFromSetup, page.privacyLine}) {
            const bool claimsLocal = text.find("never leaves") != std::string::npos
                || text.find("Nothing you say") != std::string::npos || text.find("leaves it") != std::string::npos;
            // This works in one direction: a text may not claim that everything stays local when
            // it does not, but a local setup need not use one of these phrases. The check after
            // the loop goes both ways for the detail text.
            EXPECT_EQ(claimsLocal && c.leaves, false) << text;
        }
        EXPECT_EQ(texts.detail.find("sent there") != std::string::npos, c.leaves);
    }
}

TEST(Permissions, rowsStepsAndTheAccessibilityNote)
{
    using Status = CaptureAuthorization::Status;
    // With no snapshot yet, nothing is shown as granted and nothing is asked for, so the page does
    // not demand a permission that may already be there.
    auto none = PermissionsPresentation::make(std::nullopt);
    EXPECT_TRUE(none.actionNeeded.empty());
    EXPECT_FALSE(none.rows[0].granted || none.rows[1].granted || none.rows[2].granted);

    // The two capture permissions are still undecided, yet they share one step. Together with
    // accessibility that makes two steps, not three.
    auto fresh = PermissionsPresentation::make(PermissionsSnapshot{{Status::undetermined, Status::undetermined}, false});
    ASSERT_EQ(fresh.actionNeeded.size(), 2u);
    EXPECT_EQ(fresh.actionNeeded[0].step.actionTitle, "Allow Microphone");
    // This step asks for capture from within the app, while the accessibility step only opens the
    // settings and must not trigger that request.
    EXPECT_TRUE(fresh.actionNeeded[0].requestsCapture);
    EXPECT_EQ(fresh.actionNeeded[1].step.actionTitle, "Open Accessibility Settings");
    EXPECT_FALSE(fresh.actionNeeded[1].requestsCapture);
    EXPECT_FALSE(fresh.showsAccessibilityNote);

    // The accessibility note appears once capture is granted and accessibility alone is missing.
    // In the fresh snapshot above it stays hidden, although accessibility is missing there as
    // well.
    auto captureOnly = PermissionsPresentation::make(PermissionsSnapshot{{Status::granted, Status::granted}, false});
    EXPECT_EQ(captureOnly.actionNeeded.size(), 1u);
    EXPECT_TRUE(captureOnly.showsAccessibilityNote);
    EXPECT_TRUE(captureOnly.rows[0].granted && captureOnly.rows[1].granted && !captureOnly.rows[2].granted);

    EXPECT_TRUE(fresh.actionNeeded[0].hasButton && fresh.actionNeeded[1].hasButton);

    // Nothing in the desktop's settings installs the model or lets a refusing sound server in, and our own
    // settings are where the step already shows: no button that would seem dead.
    for (const auto capture : {CaptureAuthorization{Status::granted, Status::restricted},
                               CaptureAuthorization{Status::granted, Status::denied},
                               CaptureAuthorization{Status::denied, Status::granted},
                               CaptureAuthorization{Status::restricted, Status::granted}}) {
        // Accessibility is granted here, so the single step left comes from the capture permission
        // that is refused or restricted.
        const auto blocked = PermissionsPresentation::make(PermissionsSnapshot{capture, true});
        ASSERT_EQ(blocked.actionNeeded.size(), 1u);
        EXPECT_FALSE(blocked.actionNeeded[0].hasButton) << blocked.actionNeeded[0].step;
        EXPECT_FALSE(blocked.actionNeeded[0].requestsCapture);
    }
}

TEST(LearnedWords, chipsMoreLineAndClear)
{
    // sample is the number of chips to show, and count the number of terms heard in all, which may
    // be larger.
    struct Case {
        std::size_t sample;
        std::int64_t count;
        std::optional<std::string> more;
        bool clear;
        std::optional<std::string> empty = std::nullopt;
    };
    const std::string threeTimes = "A term shows here once you have dictated it three times.";
    // The "more" line is count minus sample: 30 - 24 = 6 and 40 - 10 = 30, and it is absent when
    // the two are equal. With no chips it is absent as well, and the empty line gives the count
    // instead, with "1 term" in the singular. Clearing depends on count and not on the chips, so
    // terms heard but not yet shown can be cleared.
    for (const auto& c : {Case{0, 0, std::nullopt, false, "No learned words yet. " + threeTimes},
                          Case{0, 1, std::nullopt, true, "1 term heard so far. " + threeTimes},
                          Case{0, 5, std::nullopt, true, "5 terms heard so far. " + threeTimes},
                          Case{24, 30, "+ 6 more", true}, Case{24, 24, std::nullopt, true},
                          Case{10, 40, "+ 30 more", true}}) {
        // The words are all alike because only how many there are matters here.
        const auto words = LearnedWordsPresentation::make(std::vector<std::string>(c.sample, "term"), c.count);
        EXPECT_EQ(words.moreLine, c.more) << c.count;
        EXPECT_EQ(words.showsClear, c.clear) << c.count;
        EXPECT_EQ(words.emptyLine, c.empty) << c.count;
    }
}

TEST(History, metaLineJoinsAppDateAndDelivery)
{
    DictationRecord copied;
    copied.date = Date::fromUnixSeconds(1'700'000'000);
    copied.delivery = DictationRecord::Delivery::clipboardOnly;
    // The expected lines are built from the presentation's own date text, so the test does not
    // depend on how the date is written out.
    const auto date = HistoryPresentation::dateText(copied.date);
    EXPECT_FALSE(date.empty());
    // Without an app name the line starts with the date, with no separator before it.
    EXPECT_EQ(HistoryPresentation::metaLine(copied), date + " · copied only");
    DictationRecord typed = copied;
    typed.appName = "Terminal";
    typed.delivery = DictationRecord::Delivery::typed;
    // Typed is the ordinary delivery and adds nothing, whereas the clipboard and the scratchpad
    // are named at the end.
    EXPECT_EQ(HistoryPresentation::metaLine(typed), "Terminal · " + date);
    DictationRecord kept = typed;
    kept.appName = "Orvane Dazav";
    kept.delivery = DictationRecord::Delivery::scratchpad;
    EXPECT_EQ(HistoryPresentation::metaLine(kept), "Orvane Dazav · " + date + " · in the scratchpad");
    EXPECT_EQ(HistoryPresentation::emptyText(), "Your last 50 dictations will appear here, re-copyable.");
}

TEST(ShortcutCard, customOpensTheRecorderAndPresetsShowTheirDetail)
{
    // The second argument tells whether the user has chosen "Custom…". It is off here, so the
    // preset is found from the binding itself.
    const auto preset = ShortcutCardPresentation::make(HotkeyBinding::rightOptionHold, false);
    EXPECT_EQ(preset.presetID, HotkeyPresets::all().front().id());
    EXPECT_FALSE(preset.showsRecorder);
    EXPECT_TRUE(preset.showsDoubleTap);

    // "Custom…" while a preset is in force shows the recorder; the binding stays until a key is recorded.
    const auto custom = ShortcutCardPresentation::make(HotkeyBinding::rightOptionHold, true);
    EXPECT_EQ(custom.presetID, std::nullopt);
    EXPECT_TRUE(custom.showsRecorder);

    // One changed field is enough to stop the binding from matching its preset. The recorder then
    // shows without "Custom…" being chosen, and the double-tap option goes away with the hold
    // activation.
    auto toggled = HotkeyBinding::rightOptionHold;
    toggled.activation = HotkeyActivation::toggle;
    const auto unmatched = ShortcutCardPresentation::make(toggled, false);
    EXPECT_TRUE(unmatched.showsRecorder);
    EXPECT_FALSE(unmatched.showsDoubleTap);
}

TEST(HotkeyRecorder, recordsChecksAndCancels)
{
    using Event = HotkeyRecorder::KeyEvent;
    using Outcome = HotkeyRecorder::Outcome;
    // Some modifier releases below are reported with the released key's own flag still set, so
    // letting go of 58 while 59 is held carries both flags.
    const HotkeyModifiers ctrlAlt = HotkeyModifiers::control | HotkeyModifiers::option;
    // events and outcomes run in parallel, one outcome for each event. The remaining fields
    // describe the binding and the recorder after the last event.
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Outcome> outcomes;
        std::optional<HotkeyBinding> recorded; // none: unchanged
        bool stillRecording;
        bool showsRejection;
    };
    // An event gives its kind, its key code and the modifiers reported with it. Those flags can
    // include the key's own: 62 with control is still a lone key, while 61 with control is not,
    // because control must then come from another key. A refusal keeps the recording going and
    // leaves a message, which is gone once a later key is accepted. A spoiled attempt does not
    // block the next one after the keys are released.
    const Case cases[] = {
        {"escape cancels with modifiers held", {{Event::Kind::keyDown, 53, HotkeyModifiers::shift}},
         {Outcome::cancelled}, std::nullopt, false, false},
        {"a lone modifier is taken when released",
         {{Event::Kind::modifierDown, 62, {}}, {Event::Kind::modifierUp, 62, {}}}, {Outcome::consumed, Outcome::accepted},
         HotkeyBinding{62, {}, HotkeyActivation::toggle}, false, false},
        {"modifiers then a key make a combination",
         {{Event::Kind::modifierDown, 59, {}}, {Event::Kind::modifierDown, 58, {}}, {Event::Kind::keyDown, 0, ctrlAlt}},
         {Outcome::consumed, Outcome::consumed, Outcome::accepted}, HotkeyBinding{0, ctrlAlt, HotkeyActivation::toggle},
         false, false},
        {"one modifier and a letter is refused, the next key is taken",
         {{Event::Kind::keyDown, 0, HotkeyModifiers::command}, {Event::Kind::keyDown, 49, HotkeyModifiers::option}},
         {Outcome::refused, Outcome::accepted}, HotkeyBinding{49, HotkeyModifiers::option, HotkeyActivation::toggle},
         false, false},
        {"a letter alone is refused and recording goes on", {{Event::Kind::keyDown, 0, {}}}, {Outcome::refused},
         std::nullopt, true, true},
        {"caps lock gives nothing", {{Event::Kind::modifierDown, 57, {}}, {Event::Kind::modifierUp, 57, {}}},
         {Outcome::consumed, Outcome::consumed}, std::nullopt, true, false},
        // A modifier is lone only when nothing else was held or pressed between its press and release.
        {"a modifier released while another is held is no lone key",
         {{Event::Kind::modifierDown, 59, {}}, {Event::Kind::modifierDown, 58, HotkeyModifiers::control},
          {Event::Kind::modifierUp, 58, ctrlAlt}},
         {Outcome::consumed, Outcome::consumed, Outcome::consumed}, std::nullopt, true, false},
        {"two modifiers let go in either order give no lone key",
         {{Event::Kind::modifierDown, 59, {}}, {Event::Kind::modifierDown, 58, HotkeyModifiers::control},
          {Event::Kind::modifierUp, 59, ctrlAlt}, {Event::Kind::modifierUp, 58, HotkeyModifiers::option}},
         {Outcome::consumed, Outcome::consumed, Outcome::consumed, Outcome::consumed}, std::nullopt, true, false},
        {"a modifier held from before recording spoils the lone key",
         {{Event::Kind::modifierDown, 61, HotkeyModifiers::control}, {Event::Kind::modifierUp, 61, ctrlAlt}},
         {Outcome::consumed, Outcome::consumed}, std::nullopt, true, false},
        {"a key pressed between spoils the lone key",
         {{Event::Kind::modifierDown, 62, {}}, {Event::Kind::keyDown, 0, HotkeyModifiers::control},
          {Event::Kind::modifierUp, 62, HotkeyModifiers::control}},
         {Outcome::consumed, Outcome::refused, Outcome::consumed}, std::nullopt, true, true},
        {"the toolkit counting the key's own flag still makes it lone",
         {{Event::Kind::modifierDown, 62, HotkeyModifiers::control}, {Event::Kind::modifierUp, 62, HotkeyModifiers::control}},
         {Outcome::consumed, Outcome::accepted}, HotkeyBinding{62, {}, HotkeyActivation::toggle}, false, false},
        {"after a spoiled try, a clean press and release is taken",
         {{Event::Kind::modifierDown, 59, {}}, {Event::Kind::modifierDown, 58, HotkeyModifiers::control},
          {Event::Kind::modifierUp, 58, ctrlAlt}, {Event::Kind::modifierUp, 59, HotkeyModifiers::control},
          {Event::Kind::modifierDown, 62, {}}, {Event::Kind::modifierUp, 62, HotkeyModifiers::control}},
         {Outcome::consumed, Outcome::consumed, Outcome::consumed, Outcome::consumed, Outcome::consumed,
          Outcome::accepted},
         HotkeyBinding{62, {}, HotkeyActivation::toggle}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HotkeyRecorder recorder;
        // The starting binding differs from each one the cases record, so a value left over from
        // the start cannot pass for a recorded one.
        HotkeyBinding binding{61, {}, HotkeyActivation::toggle};
        const auto before = binding;
        // The first event is sent once before starting. It must be passed on, since a recorder
        // that is not recording would otherwise swallow ordinary typing, and it must leave no
        // trace in the sequence that follows.
        EXPECT_EQ(recorder.handle(c.events.front(), binding), Outcome::passedOn); // not recording: untouched
        recorder.start();
        std::vector<Outcome> outcomes;
        for (const auto& event : c.events)
            outcomes.push_back(recorder.handle(event, binding));
        EXPECT_EQ(outcomes, c.outcomes);
        // Cases without a recorded binding must end with the one they started with: cancelling and
        // refusing leave the shortcut in force.
        EXPECT_EQ(binding, c.recorded.value_or(before));
        EXPECT_EQ(recorder.isRecording(), c.stillRecording);
        EXPECT_EQ(recorder.rejection().has_value(), c.showsRejection);
    }
    // While recording, the prompt replaces the shortcut, whatever the binding is.
    EXPECT_EQ(HotkeyRecorder::label(true, HotkeyBinding::rightOptionHold), "Press a key…");
    // The option modifier is written as Alt, and key code 0 is shown by its number. The activation
    // has no part in the label.
    EXPECT_EQ(HotkeyRecorder::label(false, HotkeyBinding{0, HotkeyModifiers::control | HotkeyModifiers::option, {}}),
              "Ctrl+Alt+key 0");
}

} // namespace
} // namespace orvane::testing
