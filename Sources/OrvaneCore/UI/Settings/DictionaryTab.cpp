/*
 * Builds the dictionary tab: the switch for using on-screen words, and the learned words as a grid
 * of capsules with buttons to learn more or clear them. The switch works on the settings, while
 * the words come from the records lent through reads(). LearnedWordsPresentation decides which
 * words, lines and buttons appear; the buttons only send actions.
 */
#include "OrvaneCore/UI/Settings/SettingsView.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Settings/SettingsTabKit.hpp"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

using namespace settingsTabs;

namespace {

// A learned term on a capsule; a term longer than its column is shortened in the middle.
class Chip : public QWidget {
public:
    explicit Chip(QString term) : term_(std::move(term))
    {
        // The minimum keeps a short column readable, and the expanding policy lets chips share the
        // width of their grid row. The painted capsule may be narrower than the widget.
        setMinimumWidth(84);
        setFixedHeight(22);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint, so a repaint after an appearance change picks up the new colors.
        const auto scheme = Appearance::current();
        const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QFont small = font;
        small.setPointSizeF(10);
        painter.setFont(small);
        const QFontMetricsF metrics(small);
        // The capsule fits its term plus 14 for padding, but never exceeds the widget. In a widget
        // 90 wide, a term of 60 gets a capsule of 74; a term of 100 would need 114, so it gets 90
        // and its text is shortened to 76.
        const double width = std::min<double>(this->width(), metrics.horizontalAdvance(term_) + 14);
        const QRectF box(0, 0, width, height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::color(OrvaneTheme::secondary(scheme).withAlpha(0.18)));
        painter.drawPath(kit::capsule(box));
        painter.setPen(kit::color(OrvaneTheme::primary(scheme)));
        // The 7 taken off each side must add up to the 14 used for the width and the shortening,
        // or terms that fit would be cut.
        painter.drawText(box.adjusted(7, 0, -7, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(term_, Qt::ElideMiddle, box.width() - 14));
    }

private:
    QString term_;
};

// The icon is held at the top so it stays beside the first line when the caption wraps; the
// caption takes the remaining width.
QWidget* lockedText(const QString& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(lockIcon(), 0, Qt::AlignTop);
    layout->addWidget(caption(value), 1);
    return row;
}

} // namespace

QWidget* SettingsView::dictionaryTab() const
{
    auto store = store_;
    return live(store, SettingsTabRefresh::Tab::dictionary, [store](QVBoxLayout* layout, Values& values) {
        const auto& state = store.state();
        auto* screen = new Section("Words on your screen");
        // The accessor returns a reference to the field, so the same lambda can serve for reading
        // and for writing it.
        screen->addRow(toggle(store, values, "Use what's on screen to hear unfamiliar words correctly",
                              [](OrvaneSettings& r) -> bool& { return r.readScreenContext; }));
        screen->addRow(caption("Dictation struggles with words it hasn't seen before \u2014 names, projects, products, "
                               "branches, files \u2014 and no dictionary can hold them all. When this is on, Orvane uses "
                               "the words visible in the app you're dictating into, so it recognises what you're "
                               "actually working on."));
        screen->addRow(lockedText("It never leaves this computer. The words are used for that one dictation and "
                                  "discarded \u2014 never saved, never sent, never used to train anything. Password "
                                  "fields are always skipped."));
        layout->addWidget(screen);

        const auto words = LearnedWordsPresentation::make(store.reads().learnedTerms);
        auto* learned = new Section("Learned words");
        learned->addRow(caption("Orvane quietly learns the technical terms you dictate, so it hears them right next time."));
        // The line about further words belongs to the grid, and the empty line appears only when
        // there are no chips; with neither, the section goes straight on to its buttons.
        if (!words.chips.empty()) {
            auto* cloud = new QWidget;
            auto* grid = new QGridLayout(cloud);
            grid->setContentsMargins(0, 2, 0, 2);
            grid->setSpacing(6);
            const int columns = 4;
            for (std::size_t i = 0; i < words.chips.size(); ++i) {
                auto* capsule = new Chip(qs(words.chips[i]));
                // Fills row by row: with 4 columns, chip 5 lands in row 1, column 1, and chip 8
                // starts row 2.
                grid->addWidget(capsule, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
            }
            learned->addRow(cloud);
            if (words.moreLine)
                learned->addRow(caption(qs(*words.moreLine)));
        } else if (words.emptyLine) {
            learned->addRow(caption(qs(*words.emptyLine)));
        }
        learned->addRow(button("Learn from my setup", [store] { store.send(SF::LearnFromSetupTapped{}); }));
        // The wording depends on whether text is sent for cleanup, as the settings stand when the
        // tab is built.
        learned->addRow(caption(qs(PrivacyTexts::make(state.sendsTextForCleanup()).learnFromSetup)));
        // Whether there is anything to clear is the presentation's decision, separate from the
        // chips shown above.
        if (words.showsClear) {
            auto* clearButton = button("Clear learned terms", [store] { store.send(SF::ClearLearnedTermsTapped{}); });
            kit::markDestructive(clearButton);
            learned->addRow(clearButton);
        }
        layout->addWidget(learned);
    });
}

} // namespace orvane
