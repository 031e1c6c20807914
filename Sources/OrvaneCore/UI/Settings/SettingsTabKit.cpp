/*
 * Provides the shared controls of the settings tabs and the mechanism that keeps a tab in step
 * with the store. A LiveContent keeps the function that builds it; each build fills the layout and
 * registers updaters for controls that can change in place. live() subscribes such a content to
 * the store and chooses for each new state between doing nothing, running the updaters and
 * building again. Controls write through the store, and their updaters block signals while showing
 * a value, so what comes from the store is not sent back to it.
 */
#include "OrvaneCore/UI/Settings/SettingsTabKit.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/UI/Kit/HalvickMark.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/TextButton.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

// Builds at once, so whatever the build function captures must be ready before the content is
// made.
LiveContent::LiveContent(Build build) : build_(std::move(build))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(18);
    rebuild();
}

void LiveContent::rebuild()
{
    // The updaters go first because they point at the widgets that the next line removes; the
    // build then registers new ones.
    values_.clear();
    settingsForm::clear(layout_);
    build_(layout_, values_);
    // Keeps the rows at the top when there is height to spare. The stretch is a layout item too,
    // so clear() removes the old one and they do not pile up over rebuilds.
    layout_->addStretch(1);
}

void LiveContent::showValues()
{
    // An updater must not cause a rebuild of this content, which would clear the list while it is
    // being walked.
    for (const auto& show : values_)
        show();
}

namespace settingsTabs {

ProPagePresentation::PackBytes packBytes()
{
    // The client is fetched when the lookup is made and copied into it, so later calls do not
    // fetch it again.
    const auto files = dependency<ProModelFilesClient>();
    return [files](DictationLanguage language) -> std::optional<std::int64_t> {
        // A client without this function counts as an unknown size, as calling an empty
        // std::function would throw.
        if (!files.languageDownloadBytes)
            return std::nullopt;
        return files.languageDownloadBytes(language);
    };
}

// A tab over the settings store: a download's progress and a switch flipped elsewhere are shown in place,
// so the control the user is on keeps its focus; only a change of rows builds the tab again.
LiveContent* live(const SettingsStore& store, SettingsTabRefresh::Tab tab, LiveContent::Build build)
{
    auto* content = new LiveContent(std::move(build));
    // The callback keeps its own copy of the last state seen, starting from the state at
    // subscription, and compares each new one with it. The content holds the subscription, so the
    // two go together.
    content->follow(store.observeState([content, tab, shown = store.state()](const SF::State& next) mutable {
        // Only the intelligence tab is given a size lookup; for the other tabs decide() gets an
        // empty one.
        const auto bytes = tab == SettingsTabRefresh::Tab::intelligence ? packBytes() : nullptr;
        switch (SettingsTabRefresh::decide(tab, shown, next, bytes)) {
        case SettingsTabRefresh::Kind::none: break;
        case SettingsTabRefresh::Kind::update: content->showValues(); break;
        case SettingsTabRefresh::Kind::rebuild: content->rebuild(); break;
        }
        // Moved on even when nothing was shown: after a step from A to B that needs no change, C
        // is compared with B and not with A.
        shown = next;
    }));
    // What the root lends changes in the root's step: a tab that shows it builds itself again.
    content->follow(
        store.observeReads([tab](const SF::Records& records) { return SettingsTabRefresh::Lent::of(tab, records); },
                           [content](const SettingsTabRefresh::Lent&) { content->rebuild(); }));
    return content;
}

QCheckBox* toggle(const SettingsStore& store, Values& values, const QString& title, Member member)
{
    // The accessor needs a settings object it may change, so reading goes through a local copy of
    // the stored settings.
    const auto read = [store, member] {
        OrvaneSettings settings = store.state().settings;
        return member(settings);
    };
    auto* box = new QCheckBox(title);
    // Set before the connection is made, so giving the box its first value sends no edit.
    box->setChecked(read());
    QObject::connect(box, &QCheckBox::toggled, box,
                     [store, member](bool on) { edit(store, [&](OrvaneSettings& r) { member(r) = on; }); });
    values.push_back([box, read] {
        // Without the blocker, setChecked() would emit toggled and send the value just read back
        // to the store as a new edit.
        const QSignalBlocker quiet(box);
        box->setChecked(read());
    });
    return box;
}

// The callback must hold a function, because it is called without a check on each click.
QPushButton* button(const QString& title, std::function<void()> clicked, bool prominent)
{
    auto* b = new QPushButton(title);
    if (prominent)
        kit::markProminent(b);
    QObject::connect(b, &QPushButton::clicked, b, [clicked = std::move(clicked)] { clicked(); });
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// A picker that takes the room its row leaves and no more, so a long device name never squeezes the
// label beside it.
QComboBox* picker()
{
    auto* combo = new QComboBox;
    // The width hint follows the minimum length of 22 characters set below, not the longest item,
    // so the items cannot widen the row. The picker may still grow with free room, up to 340.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(22);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->setMaximumWidth(340);
    return combo;
}

// A symbol the kit draws, level with the first line of the text beside it.
kit::SymbolView* symbolOf(std::string_view name, FontSpec font, KitText::ColorRole color)
{
    const int line = QFontMetrics(kit::font(font)).height();
    // Takes the larger of the text's line height and the font size plus 4. With a size of 15 and a
    // line height of 18 that is max(18, 19) = 19, which leaves the symbol some room even in a
    // tight font.
    return new kit::SymbolView(std::string(name), font.size, std::move(color), kit::SymbolWeight::light,
                               std::max(line, static_cast<int>(font.size) + 4));
}

QWidget* symbolText(std::string_view symbol, const QString& value, KitText::ColorRole color, FontSpec font)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The colour role is copied here and moved on the next line. The order matters, as a role
    // already moved from could not colour the symbol.
    layout->addWidget(symbolOf(symbol, font, color), 0, Qt::AlignTop);
    layout->addWidget(new KitText(value, font, std::move(color), wrapped), 1);
    return row;
}

// A link: accent text that opens an address, with a symbol before it when given one.
QWidget* link(const QString& title, const QUrl& target, std::string_view symbol)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // Without a symbol name no symbol widget is added, so the text starts at the row's left edge
    // with no gap before it.
    if (!symbol.empty())
        layout->addWidget(symbolOf(symbol, OrvaneTheme::callout, pages::accent()), 0, Qt::AlignVCenter);
    auto* text = new TextButton(TextButton::Style::link, title);
    text->setPadding(0, 3);
    QObject::connect(text, &QAbstractButton::clicked, text, [target] { QDesktopServices::openUrl(target); });
    layout->addWidget(text, 0, Qt::AlignVCenter);
    // Keeps the row at the size of its content, so it does not spread over the free width.
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

// The bar counts in thousandths and the rest is cut off: 0.4567 becomes 456. QProgressBar ignores
// a value outside its range, so a fraction above 1 leaves the bar where it was.
void showFraction(QProgressBar* bar, double fraction) { bar->setValue(static_cast<int>(fraction * 1000)); }

QProgressBar* progress(double fraction, int width)
{
    auto* bar = new QProgressBar;
    // Must come before the first value: with Qt's default range of 0 to 100, a value such as 456
    // would be ignored.
    bar->setRange(0, 1000);
    showFraction(bar, fraction);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // A width of zero or less sets no fixed width and leaves it to the layout.
    if (width > 0)
        bar->setFixedWidth(width);
    return bar;
}

void identity(QVBoxLayout* layout)
{
    auto* section = new Section("");
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(12);
    auto* icon = new QLabel;
    // Uses the icon set on the application, so this row shows the same picture as the windows do.
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    icon->setFixedSize(48, 48);
    h->addWidget(icon);
    auto* maker = new QWidget;
    auto* m = new QHBoxLayout(maker);
    m->setContentsMargins(0, 1, 0, 0);
    m->setSpacing(5);
    auto* mark = new HalvickMark;
    mark->setFixedSize(13, 13);
    m->addWidget(mark);
    m->addWidget(new KitText(QString("from ") + OrvaneBrand::companyName, OrvaneTheme::caption, OrvaneTheme::secondary));
    // Takes up the rest of the line, so the mark and the text stay together at the left.
    m->addStretch(1);
    h->addWidget(stack({kit::label(OrvaneBrand::appName, OrvaneTheme::cardHeading, OrvaneTheme::primary, oneLine),
                        caption(qs(OrvaneBrand::versionText())), maker},
                       2),
                 1);
    section->addRow(row);
    const QUrl site(OrvaneBrand::websiteURL);
    // An address without a host part would give the link an empty title, so a fixed name stands
    // in; the link's target is the address either way.
    const QString host = site.host().isEmpty() ? QString("zudavezovav.ai") : site.host();
    section->addRow(labelled(kit::label("Website", OrvaneTheme::body, OrvaneTheme::primary, wrapped), link(host, site)));
    section->addRow(labelled(kit::label("Support", OrvaneTheme::body, OrvaneTheme::primary, wrapped),
                             link(OrvaneBrand::supportAddress, QUrl(qs(OrvaneBrand::supportMailURL())))));
    layout->addWidget(section);
}

} // namespace settingsTabs
} // namespace orvane
