#pragma once

// What the settings sheet, its tabs, the Pro Dazav page, the shortcut card and the hotkey recorder
// show, decided from the settings state alone. The views only lay these values out.

#include "HotkeyKit/HotkeyBinding.hpp"
#include "HotkeyKit/HotkeyPresets.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Models/DictationRecord.hpp"
#include "OrvaneCore/Models/LearnedTerms.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

struct SettingsSheetPane {
    enum class Pane { general, dictation, dictionary, history, about };

    static const std::vector<Pane>& all();
    static std::string_view rawValue(Pane pane);
    static std::optional<Pane> fromRaw(std::string_view raw);
    static std::string title(Pane pane);
    // The desktop symbol beside the title, one the kit draws.
    static std::string_view symbol(Pane pane);
    // "SETTINGS" for every pane but About, which stands under "ABOUT".
    static std::string heading(Pane pane);
};

struct MicrophonePicker {
    struct Row {
        std::string label;
        std::optional<std::string> uid; // none: the system default
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    std::optional<std::string> selection;
    // The saved microphone is not connected.
    bool showsMissingWarning = false;

    static MicrophonePicker make(const std::optional<std::string>& savedUID, const std::vector<AudioInputDevice>& devices);
    // The name a disconnected microphone's uid carries: its third ":"-part, trimmed, else the whole uid.
    static std::string savedLabel(const std::string& uid);
};

struct ProPagePresentation {
    struct EngineStatus {
        bool pro = false;
        std::string title;
        std::string detail;
        bool operator==(const EngineStatus&) const = default;
    };
    // none: nothing can be downloaded for this build, so no control is offered.
    enum class Controls { download, downloading, verifying, preparing, installed, failed, none };
    struct UpdateRow {
        std::string label;
        std::string accessibilityLabel;
        // False when nothing newer can be downloaded: the row only says what is installed.
        bool offersUpdate = true;
        bool operator==(const UpdateRow&) const = default;
    };
    struct LanguageRow {
        // unavailable: the pack is not offered, since no recogniser here hears the language or no
        // pack of it is published.
        enum class Kind { failed, progress, installed, install, unavailable };
        DictationLanguage language = DictationLanguage::english;
        std::string name;
        Kind kind = Kind::install;
        std::string text; // the failure, or the install button's title
        double fraction = 0;
        bool operator==(const LanguageRow&) const = default;
    };

    EngineStatus engine;
    // The Pro section's first line: what the Pro models do here, or that none is published.
    std::string headline;
    std::optional<std::string> versionLabel;
    // Symbol name and text; none when nothing is offered.
    std::vector<std::pair<std::string, std::string>> facts;
    // Empty when nothing is offered.
    std::string privacyLine;
    // The compatibility row: the caveat (informational) or the reason (a warning).
    std::optional<std::string> compatibilityText;
    bool compatibilityIsWarning = false;
    Controls controls = Controls::download;
    bool downloadEnabled = true;
    // Why there is nothing to download here, shown under a disabled button.
    std::optional<std::string> downloadNote;
    double fraction = 0;
    std::string progressLine;
    std::string progressDetail;
    std::string failure;
    bool proVoiceOn = false;
    std::optional<UpdateRow> update;
    std::vector<DictationLanguage> pickerChoices;
    DictationLanguage pickerSelection = DictationLanguage::english;
    std::string languageNote;
    std::vector<LanguageRow> languages;
    bool operator==(const ProPagePresentation&) const = default;

    // packBytes: what installing a language's pack would download; nothing when none is published.
    using PackBytes = std::function<std::optional<std::int64_t>(DictationLanguage)>;
    static ProPagePresentation make(const SettingsFeature::State& state, const PackBytes& packBytes);
    // completed over total, 0 below a total of 1, clamped to 0…1.
    static double downloadFraction(std::int64_t completed, std::int64_t total);
};

// What a settings tab does with a new state: nothing; set its values where they stand (switches, the
// pickers' selections, progress); or build itself again because rows came, went or changed their text.
// Building again takes the focus and any open picker from the user, so progress alone never does it.
struct SettingsTabRefresh {
    enum class Tab { general, dictation, dictionary, intelligence };
    enum class Kind { none, update, rebuild };

    static Kind decide(Tab tab, const SettingsFeature::State& shown, const SettingsFeature::State& next,
                       const ProPagePresentation::PackBytes& packBytes);

    // What a tab shows of the records the root lends the settings: a change of it builds the tab again.
    struct Lent {
        std::optional<PermissionsSnapshot> permissions;
        std::vector<std::string> learnedSample;
        std::int64_t learnedCount = 0;

        static Lent of(Tab tab, const SettingsFeature::Records& records);
        bool operator==(const Lent&) const = default;
    };
};

struct PermissionsPresentation {
    struct Row {
        std::string title;
        std::string subtitle;
        bool granted = false;
        enum class Grant { capture, accessibility } grant = Grant::capture;
    };
    struct Step {
        PermissionAdvisory::Step step;
        // The step asks for capture again; otherwise its button opens the desktop's settings.
        bool requestsCapture = false;
        // A blocked step has no button: no settings page, the app's own included, can fix it.
        bool hasButton = true;
    };
    std::vector<Step> actionNeeded;
    std::vector<Row> rows;
    bool showsAccessibilityNote = false;

    static PermissionsPresentation make(const std::optional<PermissionsSnapshot>& permissions);
};

// The privacy sentences, true of where dictated text goes.
struct PrivacyTexts {
    std::string headline;
    std::string detail;
    std::string learnFromSetup;

    static PrivacyTexts make(bool sendsTextForCleanup);
};

struct LearnedWordsPresentation {
    std::vector<std::string> chips;
    std::optional<std::string> moreLine;
    // In place of the cloud while it is empty: that nothing is learned yet, or that terms wait to be heard again.
    std::optional<std::string> emptyLine;
    bool showsClear = false;

    // The chips show the most heard terms, up to sampleSize of them.
    static constexpr std::size_t sampleSize = 24;
    static LearnedWordsPresentation make(const LearnedTerms& terms);
    static LearnedWordsPresentation make(const std::vector<std::string>& sample, std::int64_t count);
};

struct HistoryPresentation {
    static constexpr std::size_t shownLimit = 8;
    static std::string emptyText();
    // App name, then the date and time for the user's locale, then "copied only", joined by " · ".
    static std::string metaLine(const DictationRecord& record);
    static std::string dateText(Date date);
};

struct ShortcutCardPresentation {
    // None: "Custom…".
    std::optional<std::string> presetID;
    std::optional<std::string> presetDetail;
    bool showsRecorder = false;
    bool showsDoubleTap = false;

    // customChosen: the user picked "Custom…" while a preset is in force; the recorder shows.
    static ShortcutCardPresentation make(const HotkeyBinding& binding, bool customChosen);
    static const char* recorderHelp();
};

// The hotkey recorder's decisions: it listens only while recording, turns each key event into a
// candidate and checks it with the binding policy. A lone modifier key becomes the candidate when
// it is released after being pressed with nothing else held and nothing else pressed meanwhile, so
// combinations can still be pressed.
class HotkeyRecorder {
public:
    struct KeyEvent {
        enum class Kind { keyDown, modifierDown, modifierUp };
        Kind kind = Kind::keyDown;
        std::uint16_t keyCode = 0;
        // Held with a key-down; with a modifier's press or release, the modifiers the toolkit
        // reports held, which may or may not count that key's own.
        HotkeyModifiers modifiers;
    };
    enum class Outcome { passedOn, consumed, cancelled, accepted, refused };

    bool isRecording() const { return recording_; }
    const std::optional<std::string>& rejection() const { return rejection_; }

    void start();
    void stop();
    void toggle();
    // On accepted, binding holds the new key (its activation kept).
    Outcome handle(const KeyEvent& event, HotkeyBinding& binding);

    static std::string label(bool recording, const HotkeyBinding& binding);

private:
    bool recording_ = false;
    std::optional<std::string> rejection_;
    std::optional<std::uint16_t> loneModifier_;
    // Modifier keys pressed since recording started and not yet released.
    std::vector<std::uint16_t> held_;
};

} // namespace orvane
