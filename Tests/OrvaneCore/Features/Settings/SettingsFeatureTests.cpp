/*
 * Drives the settings reducer through a TestStore whose clients are the recording fakes. Each send
 * states the change expected in the state, and a send without a closure expects none; each receive
 * names an action that an effect sent back. Client calls are checked apart from that, through the
 * fakes' log. The cases run from dictionary edits over permissions, microphones and languages to
 * the values derived from the state.
 */
#include "SettingsFakes.hpp"

#include <unicode/locid.h>

namespace orvane::testing {
namespace {

TEST(SettingsFeature, bindingsWriteTheRecordAndReportNothing)
{
    // The root's step sees what a binding changed; the child tells it nothing.
    SettingsFakes fakes;
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    store.send(SettingsFeature::setNewDictionaryTerm("kube"), [](State& s) { s.newDictionaryTerm = "kube"; });
    // The action carries the whole record, so the test flips one field in a full copy and expects
    // that copy back.
    OrvaneSettings toggled = store.state().settings;
    toggled.playSoundCues = !toggled.playSoundCues;
    store.send(SettingsFeature::setSettings(toggled), [&](State& s) { s.settings = toggled; });
}

// Each case runs in a store of its own, so no word carries over to the next one.
TEST(SettingsFeature, addingAWordTrimsItAndAddsOnlyNewWords)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string typed;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"trimmed and added", {}, "  kubectl\n", {"kubectl"}},
        {"already there", {"kubectl"}, "kubectl", {"kubectl"}},
        {"other capitals are another word", {"kubectl"}, "Kubectl", {"kubectl", "Kubectl"}},
        {"only blanks", {"kubectl"}, "   ", {"kubectl"}},
        // The same word in another Unicode spelling: precomposed é against e and a combining accent.
        {"composed and decomposed are one word", {"caf\u00e9"}, "cafe\u0301", {"caf\u00e9"}},
        {"decomposed and composed are one word", {"cafe\u0301"}, "caf\u00e9", {"cafe\u0301"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFakes fakes;
        State initial;
        initial.settings.voice.customDictionary = c.before;
        initial.newDictionaryTerm = c.typed;
        TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
        store.send(SettingsFeature::AddDictionaryTermTapped{}, [&](State& s) {
            // The field empties in every case, also when the word was blank or already there.
            s.newDictionaryTerm.clear();
            // A match keeps the stored spelling: with the decomposed word in the list, typing the
            // precomposed one leaves the list's bytes as they were.
            s.settings.voice.customDictionary = c.after;
        });
    }
}

TEST(SettingsFeature, removingAWordRemovesEveryCopy)
{
    SettingsFakes fakes;
    State initial;
    // The copies stand at both ends, so removing only the first match would leave {"vite",
    // "pnpm"}.
    initial.settings.voice.customDictionary = {"pnpm", "vite", "pnpm"};
    TestStore<Feature> store(initial, [&](DependencyValues& d) { fakes.install(d); });
    store.send(SettingsFeature::RemoveDictionaryTerm{"pnpm"},
               [](State& s) { s.settings.voice.customDictionary = {"vite"}; });
    // No closure: removing a word that is not in the list leaves the state as it was.
    store.send(SettingsFeature::RemoveDictionaryTerm{"absent"});
}

// The root holds the one snapshot: the settings ask it to read the permissions, after a request has run.
TEST(SettingsFeature, permissionReadsFollowTheirRequests)
{
    SettingsFakes fakes;
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    // The same report is expected three times: after a plain refresh and after each of the two
    // requests.
    const SettingsFeature::Delegate readRequested{SettingsFeature::PermissionsReadRequested{}};

    store.send(SettingsFeature::RefreshPermissions{});
    store.receive(readRequested);
    store.send(SettingsFeature::RequestAccessibilityTapped{});
    store.receive(readRequested);
    // Only one entry, because the refresh before it asked for a read without calling a client that
    // logs.
    EXPECT_EQ(fakes.log(), (std::vector<std::string>{"requestTrust"}));
    store.send(SettingsFeature::RequestCaptureTapped{});
    store.receive(readRequested);
    store.send(SettingsFeature::OpenSettingsPaneTapped{PermissionAdvisory::SettingsPane::microphone});
    // Opening a pane sends no action back to wait for, so the effect must finish before the log is
    // read.
    store.finish();
    EXPECT_EQ(fakes.log(), (std::vector<std::string>{"requestTrust", "requestAuthorization", "open(microphone)"}));
}

TEST(SettingsFeature, microphonesListTheDefaultFirstThenByNameWithNumbersInOrder)
{
    SettingsFakes fakes;
    // The default device has the last name in the alphabet, so it can come first only by being the
    // default. Plain character order would put "USB Mic 10" before "usb mic 9", both for its
    // capitals and for 1 against 9.
    fakes.devices = {{"alsa_input.usb-10", "USB Mic 10", false},
                     {"alsa_input.pci", "Zebra Built-in", true},
                     {"alsa_input.usb-9", "usb mic 9", false}};
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    store.send(SettingsFeature::LoadInputDevices{});
    store.receive<SettingsFeature::InputDevicesLoaded>([&](State& s) {
        // Built-in first, then 9, then 10, which are the positions 1, 2 and 0 of the scripted
        // list.
        s.inputDevices = {fakes.devices[1], fakes.devices[2], fakes.devices[0]};
    });

    // A microphone unplugged since the last load is gone from the list.
    fakes.devices.pop_back();
    // The first store's clients hold the old device list, so the shorter one needs a new store. It
    // starts from the loaded state to show that the old list is replaced and not added to.
    TestStore<Feature> replugged(store.state(), [&](DependencyValues& d) { fakes.install(d); });
    replugged.send(SettingsFeature::LoadInputDevices{});
    replugged.receive<SettingsFeature::InputDevicesLoaded>([&](State& s) {
        s.inputDevices = {fakes.devices[1], fakes.devices[0]};
    });
}

TEST(SettingsFeature, localesLoadOnceByTheirNamesThenTheInstalledPacksAreRead)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale previous = icu::Locale::getDefault();
    // ICU's default locale belongs to the whole process. It is fixed here because the order
    // depends on the language of the names: in German they would sort as Deutsch, Englisch,
    // Französisch. The last line puts the old one back for later tests.
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    SettingsFakes fakes;
    fakes.locales = {{"fr-FR", true}, {"de-DE", true}, {"en-US", true}};
    fakes.adapters = {"cleanup-en", "cleanup-zh"};
    // No merged version, a base version, and a version for only one of the two installed adapters.
    fakes.versions = {std::nullopt, "base-1", {{"cleanup-zh", "zh-2"}}};
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    store.send(SettingsFeature::LoadCaptureLocales{});
    store.receive<SettingsFeature::CaptureLocalesLoaded>([&](State& s) {
        // English, French, German by their English names.
        s.captureLocales = {fakes.locales[2], fakes.locales[0], fakes.locales[1]};
    });
    // Arrives second, after the locales. Its three version parts land in separate fields, and the
    // missing merged version changes nothing.
    store.receive(SettingsFeature::InstalledCleanupArtifacts{fakes.adapters, fakes.versions}, [&](State& s) {
        s.installedCleanupArtifacts = fakes.adapters;
        s.installedBaseVersion = "base-1";
        s.installedAdapterVersions = {{"cleanup-zh", "zh-2"}};
    });
    // The marker files are read by the scan, never by the reducer on the store's thread.
    EXPECT_EQ(fakes.versionReads->value().size(), 1u);
    // The test's own thread drives the store, so a reader with the same ID would mean the files
    // were read outside the effect.
    for (const auto& reader : fakes.versionReads->value())
        EXPECT_NE(reader, std::this_thread::get_id());
    EXPECT_EQ(store.state().proVoiceVersionLabel(), "Orvane Pro Dazav v2.0");
    // One language for each installed adapter; Korean is left out because its adapter is not among
    // them.
    EXPECT_EQ(store.state().availableLanguages(),
              (std::vector<DictationLanguage>{DictationLanguage::english, DictationLanguage::chinese}));
    store.send(SettingsFeature::LoadCaptureLocales{}); // already loaded: nothing runs
    store.finish();
    icu::Locale::setDefault(previous, status);
}

// Each tap is answered by one delegate action, received before the next tap is sent.
TEST(SettingsFeature, rootRequestsAreReportedWithoutChangingState)
{
    SettingsFakes fakes;
    TestStore<Feature> store(State{}, [&](DependencyValues& d) { fakes.install(d); });
    store.send(SettingsFeature::ReplayOnboardingTapped{});
    store.receive(SettingsFeature::Delegate{SettingsFeature::ReplayOnboardingRequested{}});
    store.send(SettingsFeature::LearnFromSetupTapped{});
    store.receive(SettingsFeature::Delegate{SettingsFeature::LearnFromSetupRequested{}});
    store.send(SettingsFeature::ClearLearnedTermsTapped{});
    store.receive(SettingsFeature::Delegate{SettingsFeature::ClearLearnedTermsRequested{}});
}

TEST(SettingsFeature, derivedValuesReadTheirFields)
{
    struct Case {
        std::optional<std::string> locale;
        DictationLanguage language;
    };
    // Only the first part of the identifier counts, in any case: "KO" gives Korean and
    // "zh-Hans-CN" Chinese. No locale, an empty one and one with another language, such as
    // "fr-FR", fall back to English.
    const Case cases[] = {{std::nullopt, DictationLanguage::english}, {"", DictationLanguage::english},
                          {"fr-FR", DictationLanguage::english},    {"ko-KR", DictationLanguage::korean},
                          {"KO", DictationLanguage::korean},         {"zh-Hans-CN", DictationLanguage::chinese}};
    for (const auto& c : cases) {
        State state;
        state.settings.sttLocaleIdentifier = c.locale;
        EXPECT_EQ(state.dictationLanguage(), c.language) << c.locale.value_or("none");
    }

    // One state is built up step by step. A base version alone gives no label, a merged version
    // gives v1.0, and an adapter version then wins over the merged one with v2.0.
    State state;
    EXPECT_EQ(state.proVoiceVersionLabel(), std::nullopt);
    state.installedBaseVersion = "base";
    EXPECT_EQ(state.proVoiceVersionLabel(), std::nullopt);
    state.installedMergedCleanupVersion = "1";
    EXPECT_EQ(state.proVoiceVersionLabel(), "Orvane Pro Dazav v1.0");
    state.installedAdapterVersions = {{"cleanup-en", "2"}};
    EXPECT_EQ(state.proVoiceVersionLabel(), "Orvane Pro Dazav v2.0");

    // A total of 0 gives 0 and no division. The next line shows that the result is not capped: 150
    // of 100 is 1.5. The extra parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ((SettingsFeature::LanguageInstall{DictationLanguage::korean, 5, 0, std::nullopt}.fraction()), 0);
    EXPECT_EQ((SettingsFeature::LanguageInstall{DictationLanguage::korean, 150, 100, std::nullopt}.fraction()), 1.5);
}

} // namespace
} // namespace orvane::testing
