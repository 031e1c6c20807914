/*
 * Draws the settings sheet, its tabs and the shortcut card offscreen in light and dark, saves each
 * picture, and checks what the widgets show for a given state. The fixture puts test dependencies
 * in scope, builds stores from sample settings and history, and lends a settings store to the
 * views together with the records they read. Pictures go through shoot, which sets the appearance,
 * sizes and shows the widget and renders it; the checks then read pixels, buttons or the chosen
 * pane. A test that needs another settings state builds its own store on the fixture's queue. The
 * appearance override outlives the widgets, so TearDown clears it.
 */
#include "LentSettingsRecords.hpp"
#include "Support/Offscreen.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"
#include "OrvaneCore/UI/Settings/SettingsSheet.hpp"
#include "OrvaneCore/UI/Settings/SettingsView.hpp"
#include "OrvaneCore/UI/Settings/ShortcutCard.hpp"
#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "Store/MainQueue.hpp"
#include "Store/TestContext.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::describe;
using testing::near;
using Pane = SettingsSheetPane::Pane;
using Status = CaptureAuthorization::Status;

// A settings state as a user who has used the app for a while would see it.
SettingsFeature::State realisticSettings()
{
    SettingsFeature::State state;
    // This microphone is not one of the two devices listed next, so the views are drawn with a
    // saved choice that is missing from the device list.
    state.settings.micDeviceUID = "alsa_input.usb-Blue_Yeti:0:Yeti Stereo Microphone";
    // The second name holds HTML tags. A label left to detect rich text would swallow them and
    // draw the word in bold, so the screenshots show whether device names are drawn as written.
    state.inputDevices = {{"alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo", true},
                          {"bluez_input.headset", "WH-1000XM4 <b>Headset</b>", false}};
    state.installedCleanupArtifacts = {"cleanup-en"};
    state.installedBaseVersion = "base-1";
    state.installedAdapterVersions = {{"cleanup-en", "en-3"}};
    state.proModel = {ProModelInstallState::Downloading{{412'000'000, 1'100'000'000, 8'400'000.0}}};
    state.proVoicePlan = {{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    state.proModelCompatibility = {ProModelCompatibility::SupportedWithCaveat{
        "This computer has 12 GB of memory. The Pro model will run, but it holds about 1.2 GB while active — you may "
        "notice pressure with many apps open."}};
    // The built-in recogniser hears US English only, so no other language's pack is offered.
    state.captureLocales = {{"en-US", true}};
    return state;
}

HistoryFeature::State realisticHistory()
{
    std::vector<DictationRecord> records;
    const char* texts[] = {"kubectl get pods -n staging and then restart the api deployment",
                           "Thanks, that works for me. Let's meet on Thursday at ten.",
                           "git checkout -b feature/settings-sheet"};
    // The dates step back one hour per record, so the list runs newest first: 1'765'800'000, then
    // 3,600 and 7,200 seconds earlier.
    for (int i = 0; i < 3; ++i) {
        DictationRecord record;
        // The ids are new on each call, so records from two calls never match by id.
        record.id = Uuid::random();
        record.text = texts[i];
        record.date = Date::fromUnixSeconds(1'765'800'000 - i * 3600);
        record.appName = i == 1 ? std::optional<std::string>("Thunderbird") : std::optional<std::string>("Terminal");
        // Only the last record went to the clipboard alone, so one picture of the history holds
        // both kinds of delivery.
        record.delivery = i == 2 ? DictationRecord::Delivery::clipboardOnly : DictationRecord::Delivery::typed;
        records.push_back(record);
    }
    return HistoryFeature::State::loaded(records);
}

// Shares one queue, one dependency scope and two stores among the tests. The stores are built
// while the scope is open and dropped before it closes.
struct SettingsFixture : ::testing::Test {
    // Qt needs an application object before the first widget is made, so this runs once, ahead of
    // every test in the suite.
    static void SetUpTestSuite() { testing::offscreenApp(); }
    void SetUp() override
    {
        // The values are filled before the scope opens on them, and the stores come last, so
        // whatever a store looks up while it is built comes from this set.
        values = DependencyValues::makeRoot(DependencyContext::test);
        auto files = ProModelFilesClient::unimplemented();
        // Of this client only the download size gets an answer here, the same 420 MB for each
        // language. A view that starts asking the client something else may need another answer
        // set here.
        files.languageDownloadBytes = [](DictationLanguage) { return std::int64_t(420'000'000); };
        values->set<ProModelFilesClient>(files);
        values->set<CaptureClient>(CaptureClient::inert());
        values->set<HotkeyClient>(HotkeyClient::inert());
        scope.emplace(values);
        settings.emplace(realisticSettings(), queue);
        history.emplace(realisticHistory(), queue);
    }
    void TearDown() override
    {
        // A test leaves the last scheme it drew as the override; without this the next test would
        // start in it.
        Appearance::setOverride(std::nullopt);
        // The stores go in the reverse of the order they came: both before the scope they were
        // built in.
        settings.reset();
        history.reset();
        scope.reset();
    }

    // Shared by the fixture's stores and by those the tests build themselves. No test here runs
    // it, so the checks rely only on what a send or a Qt event changes at once.
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<DependencyValues> values;
    std::optional<DependencyScope> scope;
    // Stores without effects: the views' sends are checked by reading the state.
    std::optional<Store<SettingsFeature>> settings;
    std::optional<Store<HistoryFeature>> history;
    // Both permissions are granted by default. The test of the permission steps copies these
    // records and replaces only the snapshot, so the other tests keep this one.
    testing::LentSettingsRecords lent{testing::learnedTermsShowing(
        {"kubectl", "pnpm", "tsconfig.json", "useEffect", "grafana", "feature/onboarding-flow-v2", "serde", "tokio",
         "clippy", "vite"},
        37),
        PermissionsSnapshot{{Status::granted, Status::granted}, false}};
};

// Goes into the artefact names, so that the light and the dark picture of one state do not
// overwrite each other.
QString schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

// Renders a widget in one scheme and size. The override comes first so that the pass over pending
// events already lays out and styles for that scheme; rendering before that pass could catch the
// old size or colours. The widget stays shown afterwards, so a test can go on sending it keys and
// clicks.
QImage shoot(QWidget* widget, ColorScheme scheme, QSize size)
{
    Appearance::setOverride(scheme);
    widget->resize(size);
    widget->show();
    QApplication::processEvents();
    return testing::render(widget);
}

TEST_F(SettingsFixture, everyPaneOfTheSheetInLightAndDark)
{
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        // Starts again at zero for each scheme, together with a new sheet, so the check at the end
        // expects exactly one call each time.
        int closes = 0;
        SettingsSheet sheet(lent.lend(*settings), *history, [&] { ++closes; });
        for (auto pane : SettingsSheetPane::all()) {
            sheet.select(pane);
            const QImage image = shoot(&sheet, scheme, {SettingsSheet::width, SettingsSheet::height});
            testing::saveArtefact(image, QString("settings-%1-%2.png")
                                             .arg(QString::fromUtf8(SettingsSheetPane::rawValue(pane).data()))
                                             .arg(schemeName(scheme)));
            // Sidebar well on the left, the surface behind the content.
            const QColor well = kit::color(settingsForm::sidebar(scheme));
            const QColor surface = kit::color(settingsForm::surface(scheme));
            // The point is 5 pixels from the left edge and 60 above the bottom, in the empty part
            // of the sidebar beneath its rows. A row or control placed there would break this
            // check although the colours are right.
            EXPECT_TRUE(near(image.pixelColor(5, SettingsSheet::height - 60), well)) << describe(image.pixelColor(5, 500));
            EXPECT_TRUE(near(image.pixelColor(SettingsSheet::width - 30, 12), surface)) << describe(image.pixelColor(830, 12));
        }
        // The General content is longer than the sheet: show all of it once.
        SettingsView view(lent.lend(*settings), *history);
        // Adding the tab to this frame's layout makes the frame its parent, so the tab is deleted
        // with the frame. The frame is declared after the view and so goes before it.
        QWidget frame;
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(view.generalTab());
        // The height follows the content's own size hint plus 40 pixels, so nothing has to scroll
        // and the whole tab lands in one picture.
        const QImage general = shoot(&frame, scheme, {600, frame.sizeHint().height() + 40});
        testing::saveArtefact(general, QString("settings-general-full-%1.png").arg(schemeName(scheme)));
        // The sheet is still shown from the pane loop. A count of one also proves that none of the
        // pane changes before it called the closing callback.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_EQ(closes, 1);
    }
}

// A step that nothing on the desktop can fix shows its reason without a button; the others keep theirs.
TEST_F(SettingsFixture, actionNeededOffersButtonsOnlyForRemediesThatDoSomething)
{
    struct Case {
        const char* name;
        CaptureAuthorization capture;
        // Expected titles in the order findChildren meets the buttons; an empty list means that no
        // step may offer one.
        std::vector<std::string> stepButtons;
    };
    // A refused microphone and a restricted speech permission both leave no button. With both
    // still undetermined only the microphone step has one, so the speech step stays without a
    // button in all three cases.
    const Case cases[] = {
        {"permissions-speech-missing", {Status::granted, Status::restricted}, {}},
        {"permissions-mic-refused", {Status::denied, Status::granted}, {}},
        {"permissions-unchecked", {Status::undetermined, Status::undetermined}, {"Allow Microphone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store<SettingsFeature> store(realisticSettings(), queue);
        // A copy, so that the changed permissions of one case reach neither the fixture nor the
        // next case.
        auto records = lent;
        records.permissions = PermissionsSnapshot{c.capture, true};
        SettingsView view(records.lend(store), *history);
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            Appearance::setOverride(scheme);
            QWidget frame;
            auto* layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(24, 24, 24, 24);
            // The tab is asked for again in each scheme, since the frame of the previous pass took
            // the last one and deleted it.
            layout->addWidget(view.generalTab());
            const QImage image = shoot(&frame, scheme, {600, frame.sizeHint().height() + 40});
            testing::saveArtefact(image, QString("settings-%1-%2.png").arg(c.name).arg(schemeName(scheme)));
            std::vector<std::string> stepButtons;
            // findChildren also returns hidden widgets, so a step button that is merely hidden
            // would still be counted.
            for (auto* button : frame.findChildren<QAbstractButton*>()) {
                const auto title = button->text().toStdString();
                if (title.starts_with("Allow") || title.starts_with("Open"))
                    stepButtons.push_back(title);
            }
            EXPECT_EQ(stepButtons, c.stepButtons);
        }
    }
}

TEST_F(SettingsFixture, theSheetOpensOnGeneralAndSwitchesPanesByItsRows)
{
    SettingsSheet sheet(lent.lend(*settings), *history, [] {});
    EXPECT_EQ(sheet.pane(), Pane::general);
    sheet.resize(SettingsSheet::width, SettingsSheet::height);
    sheet.show();
    QTest::mouseClick(sheet.sidebarRow(Pane::history), Qt::LeftButton);
    EXPECT_EQ(sheet.pane(), Pane::history);
    // The first sheet is still open on history and shares the same settings store, so this shows
    // that the chosen pane belongs to a sheet and is not kept in the settings.
    SettingsSheet again(lent.lend(*settings), *history, [] {});
    EXPECT_EQ(again.pane(), Pane::general);
}

TEST_F(SettingsFixture, theProPageInEachDownloadState)
{
    struct Case {
        const char* name;
        ProModelInstallState state;
        ProVoicePlan plan;
        std::optional<bool> downloadEnabled; // nothing: the page has no download button
        ProVoiceInstallation installation{};
        std::map<ProComponent, std::string> versions{};
    };
    // Cleanup stands in the first list and speech in the second. With nothing installed this plan
    // gives an enabled button; the cases below with an empty first list give a disabled one or
    // none.
    const ProVoicePlan cleanup{{ProComponent::cleanup}, {ProComponent::speech}, std::nullopt};
    const Case cases[] = {
        {"downloading", {ProModelInstallState::Downloading{{412'000'000, 1'100'000'000, 8'400'000.0}}}, cleanup,
         std::nullopt},
        {"installed", {ProModelInstallState::Installed{"1"}}, cleanup, std::nullopt},
        // An older model put in by hand, with nothing newer published: shown, with no update offered.
        {"installed-older", {ProModelInstallState::Installed{"1"}}, cleanup, std::nullopt,
         {ProVoiceInstallation::NeedsUpdate{{}, {ProComponent::cleanup}}}, {{ProComponent::cleanup, "v4-mlx-4bit"}}},
        {"not-installed", {}, cleanup, true},
        // Nothing this computer can take: the reason shows under a disabled button.
        {"nothing-planned", {}, {{}, {ProComponent::speech, ProComponent::cleanup}, "This computer has 6 GB of memory; the Pro cleanup model needs more room."},
         false},
        // This build: no Pro model is published, so the page says so and offers no button.
        {"nothing-published", {},
         {{}, {ProComponent::speech, ProComponent::cleanup}, ProVoicePlanner::nothingPublishedText, {ProComponent::cleanup}},
         std::nullopt},
    };
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        for (const auto& c : cases) {
            auto state = realisticSettings();
            state.proModel = c.state;
            state.proVoicePlan = c.plan;
            state.proVoiceInstallation = c.installation;
            state.proVoiceInstalledVersions = c.versions;
            // On in each case, so the pages differ only by install state, plan, installation and
            // versions.
            state.settings.voice.proVoiceModel = true;
            Store<SettingsFeature> store(state, queue);
            SettingsView view(lent.lend(store), *history);
            QWidget frame;
            auto* layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(24, 24, 24, 24);
            auto* content = view.intelligenceTab();
            layout->addWidget(content);
            frame.setAutoFillBackground(true);
            const QImage image = shoot(&frame, scheme, {640, frame.sizeHint().height() + 40});
            testing::saveArtefact(image, QString("settings-pro-%1-%2.png").arg(c.name, schemeName(scheme)));
            std::vector<QPushButton*> downloads;
            for (auto* button : frame.findChildren<QPushButton*>()) {
                if (button->text() == "Download Pro model") downloads.push_back(button);
                EXPECT_NE(button->text(), "Update") << c.name; // nothing here could update
            }
            // Stops the test rather than going on, because the next check reads the first element.
            ASSERT_EQ(downloads.size(), c.downloadEnabled ? 1u : 0u) << c.name;
            if (c.downloadEnabled) {
                // The three values of the expectation are three pages: no value means no button at
                // all, true an enabled one, and false a button that is there but cannot be
                // pressed, as in nothing-planned.
                EXPECT_EQ(downloads[0]->isEnabled(), *c.downloadEnabled) << c.name;
            }
        }
    }
}

TEST_F(SettingsFixture, theShortcutCardShowsPresetsAndCustomOpensTheRecorder)
{
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setOverride(scheme);
        Store<SettingsFeature> store(SettingsFeature::State{}, queue);
        QWidget frame;
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* card = new ShortcutCard(store);
        layout->addWidget(card);
        QImage image = shoot(&frame, scheme, {560, 420});
        testing::saveArtefact(image, QString("shortcut-card-preset-%1.png").arg(schemeName(scheme)));
        // The default state holds one of the presets, so the card has not made a recorder yet.
        EXPECT_EQ(card->recorder(), nullptr);

        auto* picker = card->findChild<QComboBox*>();
        ASSERT_NE(picker, nullptr);
        // Custom has to stay the last entry; the text check below catches an entry added after it.
        const int custom = picker->count() - 1;
        EXPECT_EQ(picker->itemText(custom), "Custom…");
        // A combo box emits activated only when the user picks an entry, not when code sets the
        // index, so the signal is raised by hand to act as that choice.
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, custom));
        QApplication::processEvents();
        ASSERT_NE(card->recorder(), nullptr);
        EXPECT_TRUE(card->recorder()->isRecording());
        EXPECT_EQ(card->recorder()->keyButton()->text(), "Press a key…");
        EXPECT_EQ(store.state().settings.hotkeyBinding, HotkeyBinding::rightOptionHold); // nothing written yet
        image = shoot(&frame, scheme, {560, 460});
        testing::saveArtefact(image, QString("shortcut-card-recording-%1.png").arg(schemeName(scheme)));

        // A letter alone is refused: the reason shows behind the kit's triangle, not a text glyph.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38 /* X keycode of A */, 0, 0, "a");
        // The event carries a native key code, which QTest::keyClick cannot pass. sendEvent
        // handles it before returning, so the event may live on the stack.
        QApplication::sendEvent(card->recorder()->keyButton(), &press);
        image = shoot(&frame, scheme, {560, 480});
        testing::saveArtefact(image, QString("shortcut-card-refused-%1.png").arg(schemeName(scheme)));
        const auto texts = testing::widgetsOf<KitText>(card->recorder());
        const auto reason = std::find_if(texts.begin(), texts.end(),
                                         [](KitText* t) { return t->text().contains("Add Ctrl, Alt, Shift or Super"); });
        ASSERT_NE(reason, texts.end());
        EXPECT_TRUE((*reason)->isVisibleTo(&frame));
        // Starts with a letter, so no warning sign is written into the text itself; the single
        // symbol view checked below draws it.
        EXPECT_TRUE((*reason)->text().front().isLetter()) << (*reason)->text().toStdString();
        const auto symbols = testing::widgetsOf<kit::SymbolView>(card->recorder());
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_TRUE(symbols.front()->isVisibleTo(&frame));
    }
}

} // namespace
} // namespace orvane
