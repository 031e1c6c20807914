/*
 * Checks that open settings tabs take new values in place and are rebuilt only when their rows
 * change. The first group of tests calls the refresh decision directly with pairs of states or
 * lent records and needs no widgets. The fixture tests then show a real tab over a store, send it
 * events and let Qt deliver the results. Guarded pointers to a tab's widgets tell the two outcomes
 * apart: they stay set after an update and become null after a rebuild.
 */
#include "LentSettingsRecords.hpp"
#include "Support/Offscreen.hpp"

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

// Gives every language the same size, equal to the total used for the Korean pack in the sample
// state below.
std::int64_t packBytes(DictationLanguage) { return 420'000'000; }

// Only the completed bytes vary between calls, so two states made here differ by progress alone
// and count as a download tick.
ProModelInstallState downloading(std::int64_t completed)
{
    return {ProModelInstallState::Downloading{{completed, 1'100'000'000, 8'400'000.0}}};
}

// The state the cases start from: a model download under way, a language pack partly fetched and
// two microphones. Each case changes one thing in it, so removing any of these parts would empty
// some cases of meaning.
SF::State downloadingState()
{
    SF::State state;
    state.inputDevices = {{"alsa_input.usb-desk", "Desk Microphone", true}, {"alsa_input.headset", "Headset", false}};
    state.proModel = downloading(412'000'000);
    state.proVoiceTotalBytes = 1'100'000'000;
    state.proVoicePlan = {{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    // A recogniser that hears Korean, so its pack's progress shows.
    state.captureLocales = {{"en-US", true}, {"ko-KR", true}};
    state.languageInstalls[DictationLanguage::korean] = {DictationLanguage::korean, 130'000'000, 420'000'000, std::nullopt};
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
    // Each row names a tab, one change and the expected outcome. The same download tick appears
    // for several tabs: it updates the tab that shows it and must leave the others alone.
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
        {"download tick on Dictation", Tab::dictation, [](SF::State& s) { s.proModel = downloading(530'000'000); },
         Kind::none},
        {"another connected mic", Tab::dictation,
         [](SF::State& s) { s.settings.micDeviceUID = "alsa_input.headset"; }, Kind::update},
        {"a mic unplugged", Tab::dictation, [](SF::State& s) { s.inputDevices.pop_back(); }, Kind::rebuild},
        {"screen words switch", Tab::dictionary,
         [](SF::State& s) { s.settings.readScreenContext = !s.settings.readScreenContext; }, Kind::update},
        {"download tick on Dictionary", Tab::dictionary, [](SF::State& s) { s.proModel = downloading(530'000'000); },
         Kind::none},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh state and changes only a copy, so no case can influence
        // the next.
        const SF::State shown = downloadingState();
        SF::State next = shown;
        c.change(next);
        EXPECT_EQ(SettingsTabRefresh::decide(c.tab, shown, next, packBytes), c.expected) << c.name;
    }
}

// Holds the stores, the lent records and the host window for tests that need a tab on screen.
struct SettingsLive : ::testing::Test {
    static void SetUpTestSuite() { testing::offscreenApp(); }
    void SetUp() override
    {
        values = DependencyValues::makeRoot(DependencyContext::test);
        auto files = ProModelFilesClient::unimplemented();
        files.languageDownloadBytes = packBytes;
        values->set<ProModelFilesClient>(files);
        // The scope must be open before the stores are made, so that they are built with the test
        // values set above.
        scope.emplace(values);
        settings.emplace(downloadingState(), queue);
        history.emplace(HistoryFeature::State::loaded({}), queue);
    }
    void TearDown() override
    {
        // Takes things down in the reverse of their setup: the stores go while the scope they were
        // built in is still open. The members are optional so that this order can be set by hand.
        settings.reset();
        history.reset();
        scope.reset();
    }

    // The tab in a window of its own that has the keyboard.
    QWidget* show(QWidget* content)
    {
        // A widget takes only one layout, so call this once per test. Adding the tab to the layout
        // also makes it a child of the window.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(content);
        window.resize(640, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        return content;
    }
    void progress(std::int64_t completed)
    {
        settings->send(SF::ProModelEvent{{ProModelInstallEvent::Progress{completed, 0, 9'000'000.0}}});
        settle();
    }
    // Runs what the views posted, deferred deletions included.
    static void settle()
    {
        QApplication::processEvents();
        // Outside a running event loop, processEvents() leaves deferred deletes waiting. Without
        // this line a replaced widget would linger and its guarded pointer would not become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<DependencyValues> values;
    std::optional<DependencyScope> scope;
    std::optional<Store<SettingsFeature>> settings;
    std::optional<Store<HistoryFeature>> history;
    testing::LentSettingsRecords lent{
        testing::learnedTermsShowing({"kubectl", "pnpm"}, 2),
        PermissionsSnapshot{{CaptureAuthorization::Status::granted, CaptureAuthorization::Status::granted}, true}};
    QWidget window;
};

TEST_F(SettingsLive, TheFocusedPickerAndItsTabSurviveDownloadProgress)
{
    SettingsView view(lent.lend(*settings), *history);
    auto* content = show(view.intelligenceTab());
    // Becomes null when the picker is destroyed, which is how the test notices that the tab was
    // built again.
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
    // The bar counts in thousandths and the cast drops the rest: a fraction of 0.5 shows as 500.
    EXPECT_EQ(bar->value(), static_cast<int>(ProPagePresentation::downloadFraction(700'000'000, 1'100'000'000) * 1000));

    // A change of rows still builds the tab again.
    settings->send(SF::ProModelEvent{{ProModelInstallEvent::Failed{"The connection dropped."}}});
    settle();
    EXPECT_TRUE(picker.isNull());
}

TEST_F(SettingsLive, AFocusedSwitchOnGeneralKeepsFocusAndTakesAValueWrittenElsewhere)
{
    SettingsView view(lent.lend(*settings), *history);
    auto* content = show(view.generalTab());
    QPointer<QCheckBox> sounds;
    for (auto* box : content->findChildren<QCheckBox*>())
        if (box->text() == "Play sound cues")
            sounds = box;
    ASSERT_FALSE(sounds.isNull());
    sounds->setFocus();
    QApplication::processEvents();

    progress(700'000'000);
    OrvaneSettings changed = settings->state().settings;
    // Flips one value in a copy of the current settings, because the action sends the whole
    // settings object and the other values must stay as they are.
    changed.playSoundCues = !changed.playSoundCues;
    settings->send(SF::setSettings(changed));
    settle();

    ASSERT_FALSE(sounds.isNull());
    EXPECT_EQ(QApplication::focusWidget(), sounds.data());
    EXPECT_EQ(sounds->isChecked(), changed.playSoundCues);
}

// What the root lends builds a tab again only where the tab shows it.
TEST(SettingsTabRefresh, ALentRecordRebuildsOnlyTheTabThatShowsIt)
{
    using Status = CaptureAuthorization::Status;
    const LearnedTerms terms = testing::learnedTermsShowing({"kubectl"}, 2);
    const PermissionsSnapshot granted{{Status::granted, Status::granted}, true};
    LearnedTerms learned = terms;
    // Reaches the count at which a word counts as learned, while the other record below adds a
    // word at a count of 1. Both must rebuild the dictionary tab.
    learned.counts["tokio"] = LearnedTerms::minimumCount;
    PermissionsSnapshot lost = granted;
    lost.accessibilityTrusted = false;
    LearnedTerms heardOnce = terms;
    heardOnce.counts["serde"] = 1;
    struct Case {
        const char* name;
        const LearnedTerms& terms;
        const PermissionsSnapshot& permissions;
        std::vector<Tab> rebuilt;
    };
    const Case cases[] = {
        {"a word learned", learned, granted, {Tab::dictionary}},
        {"a word heard once more counts", heardOnce, granted, {Tab::dictionary}},
        {"permission lost", terms, lost, {Tab::general}},
    };
    for (const auto& c : cases)
        for (auto tab : {Tab::general, Tab::dictation, Tab::dictionary, Tab::intelligence}) {
            // Compares what each tab takes from the lent records before and after. A tab that
            // shows none of the change sees equal values and is left alone.
            const bool rebuilds = SettingsTabRefresh::Lent::of(tab, {terms, granted}) !=
                                  SettingsTabRefresh::Lent::of(tab, {c.terms, c.permissions});
            EXPECT_EQ(rebuilds, std::find(c.rebuilt.begin(), c.rebuilt.end(), tab) != c.rebuilt.end())
                << c.name << " on tab " << static_cast<int>(tab);
        }
}

TEST_F(SettingsLive, ATermLearnedBuildsTheDictionaryTabAgainAndAnUnrelatedStepDoesNot)
{
    SettingsView view(lent.lend(*settings), *history);
    auto* content = show(view.dictionaryTab());
    QPointer<QCheckBox> screenWords = content->findChild<QCheckBox*>();
    ASSERT_FALSE(screenWords.isNull());

    // Changes the store without touching the lent records, so the switch must survive this step.
    settings->send(SF::setNewDictionaryTerm("grafana"));
    settle();
    ASSERT_FALSE(screenWords.isNull());

    // The root's record changes in the root's step; the tab reads it after that step.
    lent.learnedTerms.counts["tokio"] = LearnedTerms::minimumCount;
    // The record above was changed directly, which notifies nobody. This step makes the tab look
    // again, and the trailing space makes the term differ from the one sent before.
    settings->send(SF::setNewDictionaryTerm("grafana "));
    settle();
    EXPECT_TRUE(screenWords.isNull());
}

} // namespace
} // namespace orvane
