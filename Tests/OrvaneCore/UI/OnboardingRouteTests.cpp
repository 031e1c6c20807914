/*
 * Puts the setup route in an offscreen window and checks what it paints, which widgets it holds
 * and which actions it sends. A test takes a LentSetup from setup() or pageNamed(), hands it to
 * showRoute(), then probes pixels of a rendered image or clicks widgets. No reducer runs here: a
 * click only adds the action's printed text to Rendered::sent, and a change of state is played by
 * calling show() on the same route again with altered values.
 */
#include "Support/Offscreen.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/SegmentedPicker.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Onboarding/OnboardingRoute.hpp"
#include "OrvaneCore/UI/Onboarding/LevelMeter.hpp"
#include "OrvaneCore/UI/Onboarding/ProofField.hpp"
#include "OrvaneCore/UI/Onboarding/SamplePreview.hpp"
#include "OrvaneCore/Presentation/OnboardingPresenter.hpp"
#include "OrvaneCore/Models/OrvaneBrand.hpp"

#include <sstream>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Feature = OnboardingFeature;
using Gate = OnboardingGate;
using Status = CaptureAuthorization::Status;
namespace P = OnboardingPresenter;

PermissionsSnapshot permissions(Status mic, Status speech, bool trusted)
{
    PermissionsSnapshot s;
    s.capture = {mic, speech};
    s.accessibilityTrusted = trusted;
    return s;
}

// The setup's state with what the root lends it.
struct LentSetup : Feature::State {
    // show() takes these as a second argument, so a test passes state and state.records from the
    // same object to keep the two in step.
    Feature::Records records;
};

LentSetup setup(PermissionsSnapshot p, InstallLocation location = InstallLocation::applications)
{
    return {Feature::State(location, std::nullopt, Feature::Mode::setup()), {p, HotkeyBinding::rightOptionHold}};
}

const PermissionsSnapshot granted = permissions(Status::granted, Status::granted, true);

struct Page {
    const char* name;
    // A function rather than a stored value, so each call builds a fresh LentSetup that a test may
    // alter without touching the next one.
    std::function<LentSetup()> state;
};

// Every page with the state a user would meet it in.
std::vector<Page> pages()
{
    // The names are more than labels: they go into picture file names and failure messages,
    // pageNamed() looks pages up by them, and the live switch test picks its saved pictures by
    // them. A rename has to be made there too.
    return {
        {"location-removable",
         [] { return setup(PermissionsSnapshot::unknown(), InstallLocation::diskImage); }},
        {"location-temporary",
         [] { return setup(PermissionsSnapshot::unknown(), InstallLocation::translocated); }},
        {"microphone-unchecked", [] { return setup(PermissionsSnapshot::unknown()); }},
        {"microphone-refused", [] { return setup(permissions(Status::denied, Status::undetermined, false)); }},
        {"speech-no-model", [] { return setup(permissions(Status::granted, Status::restricted, false)); }},
        {"accessibility", [] { return setup(permissions(Status::granted, Status::granted, false)); }},
        {"accessibility-replay-granted",
         [] {
             auto s = setup(granted);
             s.mode = Feature::Mode::replaying(Gate::accessibility);
             return s;
         }},
        {"passed-checks-replay",
         [] {
             auto s = setup(granted);
             s.mode = Feature::Mode::replaying(Gate::location);
             return s;
         }},
        {"mic-check",
         [] {
             auto s = setup(granted);
             // Two devices give the input picker three entries, the default and these. heardAudio
             // is left alone, since setting it is how the later pages get past this check.
             s.inputDevices = {{"alsa_input.usb-desk", "Desk Microphone", true}, {"alsa_input.headset", "Headset", false}};
             s.micLevel = 0.2f;
             return s;
         }},
        {"key-check-failed",
         [] {
             auto s = setup(granted);
             s.heardAudio = true;
             s.shortcutHeld = true;
             s.shortcutFailed = true;
             return s;
         }},
        {"key-check-toggle-recording",
         [] {
             auto s = setup(granted);
             s.heardAudio = true;
             // The shortcut belongs to the lent records, not to the State, so the switch to
             // toggling is made there.
             s.records.hotkeyBinding.activation = HotkeyActivation::toggle;
             s.recordingShortcut = true;
             return s;
         }},
        {"prove-it",
         [] {
             auto s = setup(granted);
             s.heardAudio = s.pressedShortcut = true;
             return s;
         }},
        {"finished-proof",
         [] {
             auto s = setup(granted);
             s.heardAudio = s.pressedShortcut = true;
             s.proved = "Ship the release notes before lunch, please.";
             return s;
         }},
        {"finished-code",
         [] {
             auto s = setup(granted);
             s.heardAudio = s.pressedShortcut = true;
             s.proved = "Ship it.";
             s.firstUse = Feature::FirstUse::code;
             return s;
         }},
    };
}

// The route on screen in its scheme, which goes back to the desktop's with the value.
LentSetup pageNamed(std::string_view name)
{
    // The name must match an entry exactly. The list is held in a local so that the found iterator
    // stays valid while state() builds the result.
    const auto all = pages();
    return std::find_if(all.begin(), all.end(), [&](const Page& p) { return p.name == name; })->state();
}

struct Rendered {
    explicit Rendered(ColorScheme scheme) : appearance(scheme) {}
    // Declared before the route so that the scheme is pinned before the route is built and let go
    // only after it is destroyed, as members go in reverse order.
    testing::PinnedAppearance appearance;
    std::unique_ptr<OnboardingRoute> route;
    std::vector<std::string> sent;
};

// Builds a visible route with its pending events handled. It returns a pointer because the action
// callback keeps the address of sent, so the Rendered object must not move while the route lives.
std::unique_ptr<Rendered> showRoute(const LentSetup& state, ColorScheme scheme)
{
    testing::offscreenApp();
    auto rendered = std::make_unique<Rendered>(scheme);
    auto* sent = &rendered->sent;
    rendered->route = std::make_unique<OnboardingRoute>(
        [sent](Feature::Action action) {
            std::ostringstream out;
            // Comparing text makes operator<< part of the expectations: micDeviceSelected prints
            // its device, while activationChanged prints no value.
            out << action;
            sent->push_back(out.str());
        },
        /*animated*/ false);
    // The tests' coordinates are worked out from 1180 × 760: another size would move the panel and
    // stage probes, the progress line and the click on the picture.
    rendered->route->resize(1180, 760);
    rendered->route->show(state, state.records);
    // Named through QWidget because the route's own show(state, records) hides the inherited one.
    // Were the window left hidden, buttonTitled(), which skips invisible buttons, would find
    // nothing.
    rendered->route->QWidget::show();
    QApplication::processEvents();
    return rendered;
}

QImage shot(Rendered& r) { return testing::render(r.route.get()); }


// Finds the first visible button with exactly this text, or null. A null may also mean that the
// button exists but is hidden on the present page.
QAbstractButton* buttonTitled(QWidget* root, const QString& title)
{
    for (auto* b : testing::widgetsOf<QAbstractButton>(root))
        if (b->text() == title && b->isVisible()) return b;
    return nullptr;
}

TEST(OnboardingRoute, EveryPageInLightAndDark)
{
    // Fourteen pages in two schemes give 28 pictures. Each round builds its own route, and its
    // pinned scheme is released when r goes out of scope.
    for (const auto& page : pages()) {
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            auto r = showRoute(page.state(), scheme);
            const QImage image = shot(*r);
            const QString name = QString("onboarding-%1-%2.png").arg(page.name, scheme == ColorScheme::dark ? "dark" : "light");
            testing::saveArtefact(image, name);
            // The left column is the panel, the right one the stage, whatever the page.
            EXPECT_TRUE(testing::near(image.pixelColor(8, 700), kit::color(P::panel(scheme)), 2))
                << page.name << " " << testing::describe(image.pixelColor(8, 700));
            EXPECT_TRUE(testing::near(image.pixelColor(1170, 740), kit::color(P::stage(scheme)), 2))
                << page.name << " " << testing::describe(image.pixelColor(1170, 740));
        }
    }
}

// The setup on screen when the appearance changes is drawn in the new scheme at once: panel, stage and the
// texts on each.
TEST(OnboardingRoute, EveryPageFollowsALiveSwitchBothWays)
{
    // Pictures are kept for these four pages only, eight in all over both directions; the checks
    // below run for all fourteen.
    const std::vector<std::string_view> saved{"location-temporary", "microphone-unchecked", "accessibility", "mic-check"};
    for (const auto& page : pages()) {
        for (const ColorScheme first : {ColorScheme::dark, ColorScheme::light}) {
            const ColorScheme second = first == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
            const QString direction = first == ColorScheme::dark ? "dark-to-light" : "light-to-dark";
            auto r = showRoute(page.state(), first);
            // The route is already up and gets no further show(), so it has to take up the new
            // scheme by itself.
            Appearance::setOverride(second);
            QApplication::processEvents();
            const QImage image = shot(*r);
            if (std::find(saved.begin(), saved.end(), page.name) != saved.end())
                testing::saveArtefact(image, QString("onboarding-%1-%2.png").arg(page.name, direction));
            const QColor panel = kit::color(P::panel(second));
            const QColor stage = kit::color(P::stage(second));
            EXPECT_TRUE(testing::near(image.pixelColor(8, 700), panel, 2)) << page.name << " " << direction.toStdString();
            EXPECT_TRUE(testing::near(image.pixelColor(1170, 740), stage, 2)) << page.name << " " << direction.toStdString();
            // The panel's title and steps read on it.
            const QRect column(0, 0, int(P::leftColumnWidth) - 20, 700);
            // The measured strip ends 20 pixels short of the stage, whose different colour would
            // otherwise count as contrast with the panel.
            EXPECT_GE(testing::strongestContrast(image, column, panel), 4.5) << page.name << " " << direction.toStdString();
        }
    }
}

// Takes one route through two states: a first setup stopped at the location gate, then a replay at
// the shortcut check. The sent list runs across both, so its single task also shows that the
// second show() does not send it again.
TEST(OnboardingRoute, FrameSendsTaskOnceAndTheFooterFollowsTheState)
{
    auto r = showRoute(setup(PermissionsSnapshot::unknown(), InstallLocation::diskImage), ColorScheme::light);
    EXPECT_EQ(r->sent, (std::vector<std::string>{"task"}));
    auto* next = buttonTitled(r->route.get(), "Continue");
    ASSERT_NE(next, nullptr);
    // On a disk image the location gate is not passed, so Continue is disabled while Do this later
    // stays on offer.
    EXPECT_FALSE(next->isEnabled());
    ASSERT_NE(buttonTitled(r->route.get(), "Do this later"), nullptr);
    // The progress line covers one seventh of the strip at the first gate.
    const QImage image = shot(*r);
    const int y = 17 + 16 + 17 - 1;
    // 1180 / 7 is 168 in whole pixels, so the probes fall at 164, inside the filled part, and at
    // 174, just past it. The second tolerance is wider so that a colour merely close to the accent
    // does not pass for empty strip.
    EXPECT_TRUE(testing::near(image.pixelColor(1180 / 7 - 4, y), kit::color(OrvaneBrand::accent), 8));
    EXPECT_FALSE(testing::near(image.pixelColor(1180 / 7 + 6, y), kit::color(OrvaneBrand::accent), 40));

    auto replay = setup(granted);
    replay.mode = Feature::Mode::replaying(Gate::shortcutCheck);
    r->route->show(replay, replay.records);
    QApplication::processEvents();
    EXPECT_TRUE(buttonTitled(r->route.get(), "Continue")->isEnabled());
    buttonTitled(r->route.get(), "Close")->click();
    buttonTitled(r->route.get(), "Yes")->click();
    buttonTitled(r->route.get(), "No")->click();
    buttonTitled(r->route.get(), "Edit shortcut")->click();
    // The hold-or-tap picker takes a click anywhere in its half, out to the very edge.
    const auto pickers = testing::widgetsOf<SegmentedPicker>(r->route.get());
    ASSERT_EQ(pickers.size(), 1u);
    // The top right corner pixel: width() - 1 is the last column still inside the widget.
    QTest::mouseClick(pickers[0], Qt::LeftButton, {}, QPoint(pickers[0]->width() - 1, 0));
    EXPECT_EQ(r->sent, (std::vector<std::string>{"task", "skipTapped", "shortcutConfirmed", "shortcutDenied",
                                                 "editShortcutTapped", "activationChanged"}));
}

TEST(OnboardingRoute, PermissionButtonsAndPicturesSendTheirActions)
{
    struct Case {
        const char* name;
        LentSetup state;
        const char* button;
        std::string action;
    };
    // The removable case has its permissions granted, so only the disk image can hold it at the
    // location gate.
    const Case cases[] = {
        {"removable", setup(granted, InstallLocation::diskImage), "Open Install Folder", "revealApplicationsTapped"},
        {"unchecked", setup(PermissionsSnapshot::unknown()), "Allow Microphone", "requestCaptureTapped"},
        {"accessibility", setup(permissions(Status::granted, Status::granted, false)), "Allow Accessibility",
         "requestAccessibilityTapped"},
    };
    for (const auto& c : cases) {
        auto r = showRoute(c.state, ColorScheme::light);
        auto* button = buttonTitled(r->route.get(), c.button);
        ASSERT_NE(button, nullptr) << c.name;
        // The button goes first; the picture click after it aims at (820, 410), 460 being where
        // the right column starts.
        button->click();
        // A click in the middle of the right column lands on the picture.
        QTest::mouseClick(r->route->childAt(QPoint(460 + (1180 - 460) / 2, 760 / 2 + 30)), Qt::LeftButton);
        // Three entries: task from showing the route, the button's action at index 1 and the
        // picture's at index 2. The size is asserted first so that both indexes exist.
        ASSERT_EQ(r->sent.size(), 3u) << c.name;
        EXPECT_EQ(r->sent[1], c.action) << c.name;
        const std::string picture = c.action.starts_with("openSettings") ? "requestCaptureTapped" : c.action;
        EXPECT_EQ(r->sent[2], picture) << c.name;
    }
    // A blocked or refused microphone has no button: only its reason.
    for (const auto status : {Status::restricted, Status::denied}) {
        // Speech and accessibility are granted, so the microphone alone holds the route here.
        auto blocked = showRoute(setup(permissions(status, Status::granted, true)), ColorScheme::light);
        EXPECT_EQ(buttonTitled(blocked->route.get(), "Open Microphone Settings"), nullptr);
    }
}

TEST(OnboardingRoute, MicCheckStartsTheMeterOnceAndPicksDevices)
{
    auto state = pageNamed("mic-check");
    auto r = showRoute(state, ColorScheme::light);
    EXPECT_EQ(r->sent, (std::vector<std::string>{"micCheckTask", "task"}));
    auto meters = testing::widgetsOf<setup::LevelMeter>(r->route.get());
    ASSERT_EQ(meters.size(), 1u);
    // The expected count comes from the presenter, so this checks that the meter draws what the
    // presenter works out for 0.2.
    EXPECT_EQ(meters[0]->litBars(), P::litBars(0.2f));
    state.micLevel = 1;
    r->route->show(state, state.records);
    EXPECT_EQ(testing::widgetsOf<setup::LevelMeter>(r->route.get())[0]->litBars(), 16); // the same meter, moved in place

    auto combos = testing::widgetsOf<QComboBox>(r->route.get());
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_EQ(combos[0]->count(), 3);
    EXPECT_EQ(combos[0]->currentIndex(), 0);
    // Emits the signal Qt sends when a user picks an entry, which setCurrentIndex() would not do.
    // Index 2 is the Headset, after the default at 0 and the Desk Microphone at 1; index 0 asks
    // for the default again.
    combos[0]->activated(2);
    combos[0]->activated(0);
    EXPECT_EQ(r->sent.back(), "micDeviceSelected(default)");
    EXPECT_EQ(r->sent[r->sent.size() - 2], "micDeviceSelected(alsa_input.headset)");

    // The devices arriving redraw the page without starting a second meter.
    state.inputDevices.pop_back();
    r->route->show(state, state.records);
    QApplication::processEvents();
    // With one device left there is nothing to choose between, so the picker goes.
    EXPECT_TRUE(testing::widgetsOf<QComboBox>(r->route.get()).empty());
    EXPECT_EQ(std::count(r->sent.begin(), r->sent.end(), "micCheckTask"), 1);
}

// Replayed on a computer where every permission gate holds: one page lists the four checks, and Continue
// goes past all of them to the first gate with something to do.
TEST(OnboardingRoute, PassedChecksShowTogetherAndContinueStepsPastThemAll)
{
    auto r = showRoute(pageNamed("passed-checks-replay"), ColorScheme::light);
    // A set, so that a title carried by two widgets counts once.
    std::set<std::string> listed;
    for (auto* widget : r->route->findChildren<QWidget*>())
        for (auto gate : {Gate::location, Gate::microphone, Gate::speech, Gate::accessibility})
            if (widget->accessibleName().toStdString() == OnboardingGates::doneTitle(gate))
                listed.insert(widget->accessibleName().toStdString());
    EXPECT_EQ(listed.size(), 4u);
    bool carryOn = false;
    for (auto* text : testing::widgetsOf<KitText>(r->route.get()))
        carryOn = carryOn || text->text() == P::nothingToDo || text->text().contains("will not stick");
    EXPECT_FALSE(carryOn);
    buttonTitled(r->route.get(), "Continue")->click();
    // One click sends finishTapped four times, once for each listed gate: location, microphone,
    // speech and accessibility.
    EXPECT_EQ(r->sent, (std::vector<std::string>{"task", "finishTapped", "finishTapped", "finishTapped",
                                                 "finishTapped"}));
}

// The mock window wears this desktop's frame: no coloured window buttons in its title bar.
TEST(OnboardingRoute, TheMockWindowHasNoForeignWindowButtons)
{
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto r = showRoute(pageNamed("prove-it"), scheme);
        const QImage image = shot(*r);
        const auto fields = testing::widgetsOf<setup::ProofField>(r->route.get());
        ASSERT_EQ(fields.size(), 1u);
        // Two parents up from the field is the mock window's card. Its area is mapped into the
        // route's coordinates because the image was taken of the whole route.
        const QRect card = testing::areaIn(fields[0]->parentWidget()->parentWidget(), r->route.get());
        int coloured = 0;
        for (int y = card.top(); y < card.top() + 60; ++y)
            for (int x = card.left(); x < card.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts strong reds and oranges, then strong greens: (230, 80, 70) is counted,
                // while a light grey such as (210, 210, 210) has too much green for the first test
                // and too much red for the second. One such pixel in the top 60 rows fails the
                // test.
                coloured += (c.red() > 200 && c.green() < 130) || (c.green() > 170 && c.red() < 90 && c.blue() < 110);
            }
        EXPECT_EQ(coloured, 0);
    }
}

TEST(OnboardingRoute, TheProofTextLeavesTheCaretAfterIt)
{
    auto state = pageNamed("prove-it");
    auto r = showRoute(state, ColorScheme::light);
    // The text arrives while the page is up, so this tests the update of a shown field, not its
    // first fill.
    state.proved = "Ship it today.";
    r->route->show(state, state.records);
    QApplication::processEvents();
    for (auto* field : testing::widgetsOf<setup::ProofField>(r->route.get())) {
        auto* editor = field->findChild<QPlainTextEdit*>();
        ASSERT_NE(editor, nullptr);
        // The caret counts UTF-16 units and size() counts bytes; they agree at 14 here because the
        // text is plain ASCII.
        EXPECT_EQ(editor->textCursor().position(), int(state.proved->size()));
    }
}

// Without a tray the finished page says what closing the window does here.
TEST(OnboardingRoute, TheFinishedPageSaysWhereTheAppGoesWithAndWithoutATray)
{
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool tray : {true, false}) {
            auto r = showRoute(pageNamed("finished-proof"), scheme);
            // Set after the page is shown, so the note has to be right on a live page.
            r->route->setHasTray(tray);
            QApplication::processEvents();
            bool said = false;
            for (auto* text : testing::widgetsOf<KitText>(r->route.get()))
                said = said || text->text() == QString::fromUtf8(P::finishedNote(tray).data(), int(P::finishedNote(tray).size()));
            EXPECT_TRUE(said) << tray;
            if (!tray)
                testing::saveArtefact(shot(*r), QString("onboarding-finished-no-tray-%1.png")
                                                    .arg(scheme == ColorScheme::dark ? "dark" : "light"));
        }
    }
}

TEST(OnboardingRoute, FinishedPageSwapsTheMockWindowForTheSample)
{
    auto state = pageNamed("finished-proof");
    auto r = showRoute(state, ColorScheme::light);
    EXPECT_TRUE(testing::widgetsOf<setup::SamplePreview>(r->route.get()).empty());
    ASSERT_EQ(testing::widgetsOf<setup::ProofField>(r->route.get()).size(), 1u);
    EXPECT_EQ(testing::widgetsOf<setup::ProofField>(r->route.get())[0]->text().toStdString(), *state.proved);
    EXPECT_TRUE(buttonTitled(r->route.get(), "Start dictating")->isEnabled());
    // Only firstUse changes between the two calls to show(), so the sample's arrival is due to it
    // alone.
    state.firstUse = Feature::FirstUse::code;
    r->route->show(state, state.records);
    QApplication::processEvents();
    EXPECT_EQ(testing::widgetsOf<setup::SamplePreview>(r->route.get()).size(), 1u);
}

} // namespace
} // namespace orvane
