#pragma once

#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "OrvaneCore/Features/SettingsFeature.hpp"
#include "OrvaneCore/Presentation/SettingsPresentation.hpp"
#include "OrvaneCore/UI/Settings/SettingsStores.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <vector>

namespace orvane {

// The content builders over the settings and history stores. Each content redraws itself when
// what it shows changes.
class SettingsView {
public:
    SettingsView(SettingsStore store, HistoryStore history) : store_(std::move(store)), history_(std::move(history)) {}

    QWidget* generalTab() const;
    QWidget* dictationTab() const;
    QWidget* dictionaryTab() const;
    QWidget* historyTab() const;
    QWidget* aboutTab() const;
    QWidget* intelligenceTab() const;

private:
    SettingsStore store_;
    HistoryStore history_;
};

} // namespace orvane
