/*
 * Lists recent dictations with a copy button each and one button to clear them all. It uses no
 * refreshable values: any change in the history state rebuilds the whole content, which also
 * switches between the list and the empty text.
 */
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Pages/FlatButton.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Settings/SettingsTabKit.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using namespace settingsTabs;

QWidget* SettingsView::historyTab() const
{
    auto history = history_;
    auto* content = new LiveContent([history](QVBoxLayout* layout, Values&) {
        const auto& records = history.state().records;
        auto* section = new Section("Recent dictations");
        if (records.empty()) {
            section->addRow(caption(qs(HistoryPresentation::emptyText())));
        } else {
            std::size_t shown = 0;
            for (const auto& record : records) {
                // The count is compared before it grows: with a limit of 3, records 0, 1 and 2 get
                // rows and the fourth ends the loop.
                if (shown++ == HistoryPresentation::shownLimit)
                    break;
                auto* row = new QWidget;
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 2, 0, 2);
                auto* body = kit::label(qs(record.text), OrvaneTheme::callout, OrvaneTheme::primary, wrapped);
                // Caps the text at three lines plus 2 pixels; a line spacing of 15 gives 47.
                body->setMaximumHeight(QFontMetrics(kit::font(OrvaneTheme::callout)).lineSpacing() * 3 + 2);
                h->addWidget(stack({body, caption(qs(HistoryPresentation::metaLine(record)))}, 2), 1);
                auto* copy = pages::symbolButton("doc.on.doc", QStringLiteral("Copy this dictation"), 14);
                // Takes the id by value, since the record belongs to a state that may be replaced
                // before the click.
                QObject::connect(copy, &QAbstractButton::clicked, copy,
                                 [history, id = record.id] { history.send(HistoryFeature::CopyTapped{id}); });
                h->addWidget(copy, 0, Qt::AlignTop);
                section->addRow(row);
            }
            auto* clearButton = button("Clear history", [history] { history.send(HistoryFeature::ClearTapped{}); });
            kit::markDestructive(clearButton);
            section->addRow(clearButton);
        }
        layout->addWidget(section);
    });
    // The callback uses content by raw pointer, so the subscription is given to content to hold
    // and must not outlive it.
    content->follow(history.observeState([content](const HistoryFeature::State&) { content->rebuild(); }));
    return content;
}

} // namespace orvane
