/*
 * Shows the settings as a sheet with a sidebar of panes beside the scrolling content of the chosen
 * one. The chosen pane is the one piece of shared state: a sidebar row calls select(), which
 * stores the pane and has rebuild() set the title, replace the content and repaint the rows. Rows
 * keep no selected flag and ask the sheet each time they paint. The close button and Escape both
 * run the caller's callback, and the sheet does not hide itself.
 */
#include "OrvaneCore/UI/Settings/SettingsSheet.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/Presentation/ControlLooks.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/CloseButton.hpp"
#include "OrvaneCore/UI/Kit/Divider.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Settings/SettingsForm.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

using namespace settingsForm;
using Pane = SettingsSheetPane::Pane;

namespace {

// The sheet's rounded shape in the coordinates of a widget inside it, so the sidebar's fill keeps the
// sheet's corners.
QPainterPath sheetShape(const QWidget* inside)
{
    // Climbs the parents until it meets the sheet. A widget outside any sheet gets its own
    // rectangle with square corners.
    const QWidget* sheet = inside;
    while (sheet && !dynamic_cast<const SettingsSheet*>(sheet))
        sheet = sheet->parentWidget();
    if (!sheet)
        return kit::continuousRect(QRectF(inside->rect()), 0);
    // Moves the sheet's outline into the widget's own coordinates: for a widget at (10, 20) in the
    // sheet, the sheet starts at (-10, -20). The sidebar sits at the sheet's left edge and is
    // narrower than the sheet, so just the left corners cut into it.
    const QPoint offset = inside->mapTo(sheet, QPoint(0, 0));
    return kit::continuousRect(QRectF(sheet->rect()).translated(-offset), SettingsSheet::cornerRadius);
}

// A sidebar row: the pane's symbol and title on a rounded fill when selected, with a mark in the accent
// beside it. It takes the keyboard: Space or Return chooses it, the arrow keys move to the next row.
class PaneRow : public QWidget {
public:
    // The selected callback is asked on every paint, so whoever changes the selection must also
    // call update() on the rows.
    PaneRow(Pane pane, std::function<bool()> selected, std::function<void()> select)
        : pane_(pane), selected_(std::move(selected)), select_(std::move(select))
    {
        setFixedHeight(38);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The title is painted by hand and not held in a label, so assistive tools need it given
        // here.
        setAccessibleName(QString::fromStdString(SettingsSheetPane::title(pane_)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto scheme = Appearance::current();
        const bool on = selected_();
        const auto look = ControlLooks::sidebarRow(on, scheme);
        const QRectF box = QRectF(rect()).adjusted(12, 1, -12, -1);
        // The box of a row 38 high is 36 high, so the mark is 36 - 18 = 18 high, with 9 left free
        // above and below it.
        if (on) {
            kit::fillContinuousRect(painter, box, 8, kit::color(look.fill));
            painter.fillPath(kit::continuousRect(QRectF(box.left() + 4, box.top() + 9, 3, box.height() - 18), 1.5),
                             kit::color(look.mark));
        }
        // Focus is drawn apart from selection, because the arrow keys can put it on a row that is
        // not the chosen pane. The inset of 1 keeps the pen of width 2 within the box, and the
        // radius shrinks with it from 8 to 7.
        if (hasFocus()) {
            painter.setPen(QPen(kit::color(OrvaneBrand::accent), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(kit::continuousRect(box.adjusted(1, 1, -1, -1), 7));
        }
        kit::paintSymbol(painter, SettingsSheetPane::symbol(pane_), QPointF(box.left() + 12 + 9, box.center().y()), 13,
                         kit::color(look.symbol), kit::SymbolWeight::light);
        painter.setPen(kit::color(look.text));
        painter.setFont(kit::font({15, on ? FontWeight::medium : FontWeight::regular}));
        painter.drawText(QRectF(box.left() + 40, box.top(), box.width() - 40, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(SettingsSheetPane::title(pane_)));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row before the release chooses nothing.
        if (rect().contains(event->position().toPoint()))
            select_();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: select_(); return;
        // The arrows move the focus along the tab order without choosing, so no pane is built
        // until Space or Return is pressed.
        case Qt::Key_Down: focusNextPrevChild(true); return;
        case Qt::Key_Up: focusNextPrevChild(false); return;
        // The base class ignores the key, which lets it travel up to the parents; that is how
        // Escape on a focused row reaches the sheet.
        default: QWidget::keyPressEvent(event);
        }
    }
    // The focus ring exists only in paintEvent(), so gaining or losing focus has to ask for a
    // paint.
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    Pane pane_;
    std::function<bool()> selected_;
    std::function<void()> select_;
};

class Sidebar : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before the fill, which covers the full rectangle and would otherwise paint square
        // corners over the sheet's round ones.
        painter.setClipPath(sheetShape(this));
        painter.fillRect(rect(), kit::color(sidebar(Appearance::current())));
    }
};

} // namespace

SettingsSheet::SettingsSheet(SettingsStore settings, HistoryStore history, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), view_(std::move(settings), std::move(history)), onClose_(std::move(onClose))
{
    setMinimumSize(minimumWidth, minimumHeight);
    setMaximumSize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebar_ = new Sidebar;
    sidebar_->setFixedWidth(232);
    sidebarLayout_ = new QVBoxLayout(sidebar_);
    sidebarLayout_->setContentsMargins(0, 0, 0, 0);
    sidebarLayout_->setSpacing(0);
    // Goes through all panes once per heading, so the rows stand grouped under their headings and
    // keep the order of all() within each group. A pane whose heading matches neither word gets no
    // row.
    for (const char* heading : {"SETTINGS", "ABOUT"}) {
        auto* label = new KitText(heading, {10, FontWeight::medium}, OrvaneTheme::tertiary);
        sidebarLayout_->addWidget(padded(label, 22, std::string_view(heading) == "SETTINGS" ? 24 : 22, 22, 8));
        for (auto pane : SettingsSheetPane::all()) {
            if (SettingsSheetPane::heading(pane) != heading)
                continue;
            // The first callback reads the sheet's current pane at paint time, and the second goes
            // through select(), so a click, a key and a call from outside take the same path.
            auto* paneRow = new PaneRow(pane, [this, pane] { return pane_ == pane; }, [this, pane] { select(pane); });
            rows_.emplace_back(pane, paneRow);
            sidebarLayout_->addWidget(paneRow);
        }
    }
    // The stretch takes the free height and holds the version text at the bottom.
    sidebarLayout_->addStretch(1);
    auto* version = new KitText(QString::fromStdString(OrvaneBrand::versionText()), OrvaneTheme::caption,
                                OrvaneTheme::tertiary);
    sidebarLayout_->addWidget(padded(version, 22, 0, 22, 18));
    row->addWidget(sidebar_);

    row->addWidget(new Divider(Qt::Vertical, [](ColorScheme) { return Rgba{127 / 255.0, 127 / 255.0, 127 / 255.0, 40 / 255.0}; }));

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    // The scroll bar keeps clear of the sheet's rounded corner.
    columnLayout->setContentsMargins(0, 0, 6, 12);
    columnLayout->setSpacing(0);
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(30, 26, 24, 8);
    // Left empty here; rebuild() sets the text for the first pane as for each later one.
    title_ = new KitText("", {28, FontWeight::regular, FontDesign::serif}, OrvaneTheme::primary);
    headerLayout->addWidget(title_);
    headerLayout->addStretch(1);
    auto* close = new CloseButton({26, 12, OrvaneTheme::secondary, sidebar});
    // A click closes the sheet, as Escape on the sheet does; Tab reaches it after the panes.
    close->setFocusPolicy(Qt::TabFocus);
    // The callback may be empty, in which case a click does nothing.
    QObject::connect(close, &QAbstractButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    close_ = close;
    headerLayout->addWidget(close_);
    columnLayout->addWidget(header);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the width of the viewport, so with the horizontal bar off the content is
    // laid out to the visible width and scrolls only downwards.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    contentLayout_ = new QVBoxLayout(holder);
    contentLayout_->setContentsMargins(30, 10, 30, 24);
    scroll->setWidget(holder);
    // The sheet's surface shows behind the panes.
    kit::seeThrough(scroll);
    columnLayout->addWidget(scroll, 1);
    row->addWidget(column, 1);
    // Comes last because it uses the title, the content layout and the rows made above. Calling
    // select() with the first pane would not do, as that pane is already the current one and
    // select() would return early.
    rebuild();
}

void SettingsSheet::select(Pane pane)
{
    // Choosing the pane already shown keeps its content as it stands, with any focus inside it,
    // where a rebuild would throw it away.
    if (pane == pane_)
        return;
    pane_ = pane;
    rebuild();
}

// Returns null for a pane that has no row, so callers must check.
QWidget* SettingsSheet::sidebarRow(Pane pane) const
{
    for (const auto& [p, widget] : rows_)
        if (p == pane)
            return widget;
    return nullptr;
}

void SettingsSheet::rebuild()
{
    title_->setText(QString::fromStdString(SettingsSheetPane::title(pane_)));
    // The old content is hidden and detached before the new tab is made, so the two never share
    // the layout.
    clear(contentLayout_);
    QWidget* content = nullptr;
    switch (pane_) {
    case Pane::general: content = view_.generalTab(); break;
    case Pane::dictation: content = view_.dictationTab(); break;
    case Pane::dictionary: content = view_.dictionaryTab(); break;
    case Pane::history: content = view_.historyTab(); break;
    case Pane::about: content = view_.aboutTab(); break;
    }
    contentLayout_->addWidget(content);
    // All rows are repainted, as both the one losing the selection and the one gaining it change
    // their look.
    for (const auto& entry : rows_)
        entry.second->update();
}

void SettingsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paints only inside the rounded path; the corners outside it are left to whatever lies behind
    // the sheet.
    painter.fillPath(kit::continuousRect(QRectF(rect()), cornerRadius), kit::color(surface(Appearance::current())));
}

void SettingsSheet::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier is passed on. Plain Escape ends here even without a callback, since
    // returning without the base class leaves the event accepted and the parents do not see it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onClose_)
            onClose_();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvane
