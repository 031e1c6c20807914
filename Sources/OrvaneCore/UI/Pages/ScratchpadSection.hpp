#pragma once

#include "OrvaneCore/Features/ScratchpadFeature.hpp"
#include "Store/Store.hpp"

#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QStackedLayout;

namespace orvane {

// The notes list and the open note. The editor is kept while the page shows, so typing never loses the
// cursor; it takes the stored text only when the displayed note or its body changed elsewhere.
class ScratchpadSection : public QWidget {
public:
    explicit ScratchpadSection(StoreOf<ScratchpadFeature::State, ScratchpadFeature::Action> store, QWidget* parent = nullptr);
    void refresh();
    QPlainTextEdit* editor() const { return editor_; }

private:
    void rebuildList();
    StoreOf<ScratchpadFeature::State, ScratchpadFeature::Action> store_;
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
