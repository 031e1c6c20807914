/*
 * Builds the About tab from the shared identity block alone, with no values to refresh.
 */
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include "OrvaneCore/UI/Settings/SettingsTabKit.hpp"

namespace orvane {

QWidget* SettingsView::aboutTab() const
{
    return new LiveContent([](QVBoxLayout* layout, settingsTabs::Values&) { settingsTabs::identity(layout); });
}

} // namespace orvane
