#pragma once

#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "Store/Store.hpp"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QStackedLayout;

namespace orvane {

// The notes list and the open note. The editor is kept while the page shows, so typing never loses the
// cursor; it takes the root's text only when the displayed note or its body changed elsewhere.
class ScratchpadSection : public QWidget {
public:
    explicit ScratchpadSection(Store<AppFeature>& store, QWidget* parent = nullptr);
    void refresh();
    QPlainTextEdit* editor() const { return editor_; }

private:
    void rebuildList();
    Store<AppFeature>& store_;
    QWidget* list_ = nullptr;
    QWidget* listHost_ = nullptr;
    QWidget* hint_ = nullptr;
    QStackedLayout* pane_ = nullptr;
    QWidget* trash_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    std::optional<Uuid> shown_;
    bool applying_ = false;
};

} // namespace orvane
