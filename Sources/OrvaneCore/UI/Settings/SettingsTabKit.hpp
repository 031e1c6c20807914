#pragma once

// The rows and controls the settings tabs are built from, over the settings store.

#include "OrvaneCore/Presentation/SettingsPresentation.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Settings/LiveContent.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"
#include "OrvaneCore/UI/Settings/SettingsStores.hpp"

#include <functional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QUrl;

namespace orvane::settingsTabs {

// The tabs' vocabulary: the form's sections and captions, and the kit's texts.
using namespace settingsForm;
using kit::qs;
using SF = SettingsFeature;
inline constexpr auto wrapped = KitText::Mode::wrapped;
inline constexpr auto oneLine = KitText::Mode::oneLine;
using Values = LiveContent::Values;

// How many bytes a language pack's download takes, from the installed models' files.
ProPagePresentation::PackBytes packBytes();

// A tab over the settings store: a download's progress and a switch flipped elsewhere are shown in place,
// so the control the user is on keeps its focus; only a change of rows builds the tab again.
LiveContent* live(const SettingsStore& store, SettingsTabRefresh::Tab tab, LiveContent::Build build);

// Writes one member of the record through the settings binding.
template <class Edit>
void edit(const SettingsStore& store, Edit change)
{
    OrvaneSettings settings = store.state().settings;
    change(settings);
    store.send(SettingsFeature::setSettings(std::move(settings)));
}

// A switch over one member of the record.
using Member = bool& (*)(OrvaneSettings&);
QCheckBox* toggle(const SettingsStore& store, Values& values, const QString& title, Member member);

QPushButton* button(const QString& title, std::function<void()> clicked, bool prominent = false);

// A picker that takes the room its row leaves and no more, so a long device name never squeezes the
// label beside it.
QComboBox* picker();

// A symbol the kit draws, level with the first line of the text beside it.
kit::SymbolView* symbolOf(std::string_view name, FontSpec font, KitText::ColorRole color);
QWidget* symbolText(std::string_view symbol, const QString& value, KitText::ColorRole color,
                    FontSpec font = OrvaneTheme::caption);

// A link: accent text that opens an address, with a symbol before it when given one.
QWidget* link(const QString& title, const QUrl& target, std::string_view symbol = {});

void showFraction(QProgressBar* bar, double fraction);
QProgressBar* progress(double fraction, int width = 0);

// The app's icon, name, version and maker, with its website and support address.
void identity(QVBoxLayout* layout);

} // namespace orvane::settingsTabs
