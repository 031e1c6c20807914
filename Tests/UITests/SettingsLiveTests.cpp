/*
 * Checks that the settings tabs follow changing state without needlessly replacing their widgets.
 * The first test asks the pure decision function whether a change of state needs nothing, an
 * update in place or a rebuild. The others run real tabs in a window, send events to the settings
 * store and see whether the focused control survived. Both parts begin with the same state, a
 * download in progress, so the table and the live views describe the same situations.
 */
#include "Offscreen.hpp"

#include "OrvaneCore/Presentation/SettingsPresentation.hpp"
#include "OrvaneCore/UI/Settings/SettingsView.hpp"
#include "Store/MainQueue.hpp"
#include "Store/TestContext.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Tab = SettingsTabRefresh::Tab;
using Kind = SettingsTabRefresh::Kind;
using SF = SettingsFeature;

// One size for every language, used by the decision table and the live view alike. It equals the
// total of the Korean install below.
std::int64_t packBytes(DictationLanguage) { return 420'000'000; }

// Only the completed count varies, so two of these states differ in progress and nothing else.
ProModelInstallState downloading(std::int64_t completed)
{
    return {ProModelInstallState::Downloading{{completed, 1'100'000'000, 8'400'000.0}}};
}

// Has something to show on each tab under test: granted permissions, two microphones, a model and
// a language pack both part way, and learned words. The table's changes build on it; one of them,
// for instance, reaches into `permissions` without a check, so it must be set.
SF::State downloadingState()
{
    SF::State state;
    state.permissions = PermissionsSnapshot{{CaptureAuthorization::Status::granted, CaptureAuthorization::Status::granted}, true};
    state.inputDevices = {{"alsa_input.usb-desk", "Desk Microphone", true}, {"alsa_input.headset", "Headset", false}};
    state.proModel = downloading(412'000'000);
    state.proVoiceTotalBytes = 1'100'000'000;
    state.proVoicePlan = {{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    // A recogniser that hears Korean, so its pack's progress shows.
    state.captureLocales = {{"en-US", true}, {"ko-KR", true}};
    state.languageInstalls[DictationLanguage::korean] = {DictationLanguage::korean, 130'000'000, 420'000'000, std::nullopt};
    state.learnedTermsSample = {"kubectl", "pnpm"};
    // Kept equal to the number of sample words; the case that learns a word raises both.
    state.learnedTermsCount = 2;
    return state;
}

TEST(SettingsTabRefresh, ProgressAndValuesUpdateInPlaceAndOnlyNewRowsRebuild)
{
    struct Case {
        const char* name;
        Tab tab;
        std::function<void(SF::State&)> change;
        Kind expected;
    };
    // The answer depends on the tab as well as the change: the same download tick is an update on
    // Intelligence and nothing on the other three tabs. New numbers or switch values update in
    // place, while a finished or failed install, a lost permission, a missing microphone or a new
    // word changes the rows and rebuilds.
    const Case cases[] = {
        {"nothing changed", Tab::intelligence, [](SF::State&) {}, Kind::none},
        {"download tick", Tab::intelligence, [](SF::State& s) { s.proModel = downloading(530'000'000); }, Kind::update},
        {"language pack tick", Tab::intelligence,
         [](SF::State& s) { s.languageInstalls[DictationLanguage::korean].completedBytes = 260'000'000; }, Kind::update},
        {"download finished", Tab::intelligence, [](SF::State& s) { s.proModel = {ProModelInstallState::Installed{"1"}}; },
         Kind::rebuild},
        {"download failed", Tab::intelligence,
         [](SF::State& s) { s.proModel = {ProModelInstallState::Failed{"The connection dropped."}}; }, Kind::rebuild},
        {"language pack failed", Tab::intelligence,
         [](SF::State& s) { s.languageInstalls[DictationLanguage::korean].failure = "No space left."; }, Kind::rebuild},
        {"download tick on General", Tab::general, [](SF::State& s) { s.proModel = downloading(530'000'000); }, Kind::none},
        {"a switch on General", Tab::general, [](SF::State& s) { s.settings.playSoundCues = !s.settings.playSoundCues; },
         Kind::update},
        {"permission lost", Tab::general, [](SF::State& s) { s.permissions->accessibilityTrusted = false; }, Kind::rebuild},
        {"download tick on Dictation", Tab::dictation, [](SF::State& s) { s.proModel = downloading(530'000'000); },
         Kind::none},
        {"another connected mic", Tab::dictation,
         [](SF::State& s) { s.settings.micDeviceUID = "alsa_input.headset"; }, Kind::update},
        {"a mic unplugged", Tab::dictation, [](SF::State& s) { s.inputDevices.pop_back(); }, Kind::rebuild},
        {"screen words switch", Tab::dictionary,
         [](SF::State& s) { s.settings.readScreenContext = !s.settings.readScreenContext; }, Kind::update},
        {"a word learned", Tab::dictionary,
         [](SF::State& s) {
             s.learnedTermsSample.push_back("tokio");
             s.learnedTermsCount = 3;
         },
         Kind::rebuild},
        {"download tick on Dictionary", Tab::dictionary, [](SF::State& s) { s.proModel = downloading(530'000'000); },
         Kind::none},
    };
    for (const auto& c : cases) {
        // Both states start out equal, so the single change is the only thing the decision can
        // react to.
        const SF::State shown = downloadingState();
        SF::State next = shown;
        c.change(next);
        EXPECT_EQ(SettingsTabRefresh::decide(c.tab, shown, next, packBytes), c.expected) << c.name;
    }
}

struct SettingsLive : ::testing::Test {
    // Runs before the first fixture is constructed, which matters because `window` is a member and
    // a QWidget needs an application to exist.
    static void SetUpTestSuite() { testing::offscreenApp(); }
    void SetUp() override
    {
        values = DependencyValues::makeRoot(DependencyContext::test);
        // Only the pack size is given an answer; the rest of the client stays unimplemented.
        auto files = ProModelFilesClient::unimplemented();
        files.languageDownloadBytes = packBytes;
        values->set<ProModelFilesClient>(files);
        // The scope opens before the stores are built, and TearDown closes it after they are gone,
        // so they live entirely within these dependencies.
        scope.emplace(values);
        settings.emplace(downloadingState(), queue);
        history.emplace(HistoryFeature::State::loaded({}), queue);
    }
    void TearDown() override
    {
        settings.reset();
        history.reset();
        scope.reset();
    }

    // The tab in a window of its own that has the keyboard.
    QWidget* show(QWidget* content)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(content);
        window.resize(640, 900);
        window.show();
        // A widget only gets the keyboard focus in the active window, so without this the focus
        // checks would fail.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        return content;
    }
    // Plays one download tick and lets the views react before it returns.
    void progress(std::int64_t completed)
    {
        settings->send(SF::ProModelEvent{{ProModelInstallEvent::Progress{completed, 0, 9'000'000.0}}});
        settle();
    }
    // Runs what the views posted, deferred deletions included.
    static void settle()
    {
        QApplication::processEvents();
        // processEvents alone does not carry out deleteLater() when no event loop is running, so a
        // replaced widget would seem to have survived.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Passed to both stores. settle() runs Qt's events only and does not drain this queue.
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<DependencyValues> values;
    // Optional, like the stores below, because they can only be made in SetUp once the
    // dependencies are in place.
    std::optional<DependencyScope> scope;
    std::optional<Store<SettingsFeature>> settings;
    std::optional<Store<HistoryFeature>> history;
    QWidget window;
};

TEST_F(SettingsLive, TheFocusedPickerAndItsTabSurviveDownloadProgress)
{
    SettingsView view(*settings, *history);
    auto* content = show(view.intelligenceTab());
    // A QPointer turns null when its widget is deleted, which is how this test tells an update in
    // place from a rebuild that merely looks the same.
    QPointer<QComboBox> picker = content->findChild<QComboBox*>();
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), picker.data());
    auto bars = content->findChildren<QProgressBar*>();
    ASSERT_FALSE(bars.empty());
    QPointer<QProgressBar> bar = bars.front();
    const int before = bar->value();

    progress(700'000'000);

    ASSERT_FALSE(picker.isNull());
    EXPECT_EQ(QApplication::focusWidget(), picker.data());
    ASSERT_FALSE(bar.isNull());
    EXPECT_GT(bar->value(), before);
    // The bar counts in thousandths, cut down to a whole number. The expected total is the
    // 1,100,000,000 of the starting state, though the progress event itself carries 0 in its
    // second field.
    EXPECT_EQ(bar->value(), static_cast<int>(ProPagePresentation::downloadFraction(700'000'000, 1'100'000'000) * 1000));

    // A change of rows still builds the tab again.
    settings->send(SF::ProModelEvent{{ProModelInstallEvent::Failed{"The connection dropped."}}});
    settle();
    // The old picker is gone, which also shows that the earlier checks would have noticed a
    // rebuild.
    EXPECT_TRUE(picker.isNull());
}

TEST_F(SettingsLive, AFocusedSwitchOnGeneralKeepsFocusAndTakesAValueWrittenElsewhere)
{
    SettingsView view(*settings, *history);
    auto* content = show(view.generalTab());
    QPointer<QCheckBox> sounds;
    // The tab may hold several switches, so the one wanted is found by its label.
    for (auto* box : content->findChildren<QCheckBox*>())
        if (box->text() == "Play sound cues")
            sounds = box;
    ASSERT_FALSE(sounds.isNull());
    sounds->setFocus();
    QApplication::processEvents();

    // The tick must leave this tab alone, and the setting written next must reach the switch
    // without replacing it.
    progress(700'000'000);
    // Starts from the store's current settings, so the sound switch is the only value that
    // differs.
    OrvaneSettings changed = settings->state().settings;
    changed.playSoundCues = !changed.playSoundCues;
    settings->send(SF::setSettings(changed));
    settle();

    ASSERT_FALSE(sounds.isNull());
    EXPECT_EQ(QApplication::focusWidget(), sounds.data());
    EXPECT_EQ(sounds->isChecked(), changed.playSoundCues);
}

} // namespace
} // namespace orvane
