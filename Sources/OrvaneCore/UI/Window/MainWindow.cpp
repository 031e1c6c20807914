/*
 * Builds the main window as a column: a notice bar that shows only while it has text, and below it
 * a stack that takes the remaining height. The stack holds the pages and, during setup, a route
 * shown in front of them; the pages stay in the stack meanwhile and return when the route is set
 * to null. Widgets handed to `setPages` and `setSetupRoute` belong to the window, which deletes
 * them once they are replaced. Closing either minimises the window or hides it and then runs
 * `closed_`.
 */
#include "OrvaneCore/UI/Window/MainWindow.hpp"

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"
#include "OrvaneCore/Presentation/WindowChrome.hpp"
#include "OrvaneCore/Presentation/WindowSizing.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"
#include "OrvaneCore/UI/Pages/FilledBox.hpp"
#include "OrvaneCore/UI/Pages/PageKit.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Until the pages arrive the window shows the mark and the name on its own base colour.
class EmptyHost final : public QWidget {
protected:
    // The mark is a 72-pixel square set above the middle to leave room for the name. In an 800 by
    // 600 window it starts at (364, 240) and ends at y 312, and the name is drawn from y 328.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::current();
        painter.fillRect(rect(), toQColor(WindowChrome::background(scheme == ColorScheme::dark)));
        const QRectF mark(width() / 2.0 - 36, height() / 2.0 - 60, 72, 72);
        paintGlyph(painter, mark, OrvaneGlyph::idleAmplitude, toQColor(OrvaneBrand::accent));
        painter.setFont(kit::font({22}));
        painter.setPen(kit::color(OrvaneTheme::primary(scheme)));
        painter.drawText(QRectF(0, mark.bottom() + 16, width(), 32), Qt::AlignHCenter | Qt::AlignTop,
                         OrvaneBrand::appName);
    }
};

// The notice: an information symbol and the sentence, on the inset fill across the window's top.
QWidget* makeNoticeBar(KitText*& text)
{
    // Made without a parent; the caller's layout adopts the bar. The text label goes back through
    // the reference, so that the sentence can be changed later.
    auto* bar = new QWidget;
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(14, 12, 14, 0);
    auto* box = new pages::FilledBox([](ColorScheme s) { return OrvaneTheme::insetFill(s); }, 10,
                                     [](ColorScheme s) { return OrvaneTheme::cardStroke(s); });
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 9, 14, 9);
    row->setSpacing(9);
    // Aligned to the top so the symbol stays beside the first line when the sentence wraps.
    row->addWidget(new kit::SymbolView("info.circle", 14, OrvaneTheme::secondary, kit::SymbolWeight::light, 18), 0,
                   Qt::AlignTop);
    text = kit::label(QString(), OrvaneTheme::callout, OrvaneTheme::primary, KitText::Mode::wrapped);
    row->addWidget(text, 1);
    outer->addWidget(box);
    bar->hide();
    return bar;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(identifier);
    setWindowTitle(OrvaneBrand::appName);
    // The application's palette gives the window its base colour and follows the appearance.
    setAutoFillBackground(true);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    noticeBar_ = makeNoticeBar(noticeText_);
    column->addWidget(noticeBar_);
    stack_ = new QStackedWidget;
    column->addWidget(stack_, 1);
    setCentralWidget(central);
    // The placeholder goes in through `setPages`, so the first real pages remove and delete it
    // like any others.
    setPages(new EmptyHost);
    // Ctrl+W closes the window as everywhere else on the desktop.
    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
}

void MainWindow::setPages(QWidget* pages)
{
    if (pages_) {
        // `removeWidget` takes the widget out of the stack without deleting it, hence the separate
        // `deleteLater`, which waits for the event loop in case the old pages are still handling
        // an event.
        stack_->removeWidget(pages_);
        pages_->deleteLater();
    }
    pages_ = pages;
    stack_->insertWidget(0, pages_);
    // While a setup route shows, new pages wait behind it until `setSetupRoute` is given null.
    if (!route_)
        stack_->setCurrentWidget(pages_);
}

void MainWindow::setSetupRoute(QWidget* route)
{
    // Without this check, passing the current route again would schedule it for deletion and then
    // show it.
    if (route == route_)
        return;
    if (route_) {
        stack_->removeWidget(route_);
        route_->deleteLater();
    }
    route_ = route;
    if (route_) {
        stack_->addWidget(route_);
        stack_->setCurrentWidget(route_);
        // Moves the keyboard to the route, as the focus may still be on a control in the pages it
        // covers.
        route_->setFocus();
    } else {
        stack_->setCurrentWidget(pages_);
    }
}

void MainWindow::setNotice(const QString& notice)
{
    noticeText_->setText(notice);
    noticeText_->setAccessibleName(notice);
    // An empty notice hides the bar, and the stack takes over its height.
    noticeBar_->setVisible(!notice.isEmpty());
}

void MainWindow::applyDefaultSize()
{
    // Stays empty when there is no primary screen, and the size is then chosen without one. The
    // available geometry leaves out space reserved by panels and taskbars.
    std::optional<Size> visible;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = screen->availableGeometry();
        visible = Size{double(frame.width()), double(frame.height())};
    }
    const Size size = WindowSizing::mainWindowSize(visible);
    resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

void MainWindow::bringForward()
{
    // Only the minimised flag is cleared, so a window that was maximised before it was minimised
    // comes back maximised. `show()` then covers the case where closing had hidden it.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (minimisesOnClose_) {
        // The close must be refused here, or the window would be hidden instead of staying
        // minimised.
        event->ignore();
        showMinimized();
        return;
    }
    // Closing hides the window; the app lives on in the tray. The follow-up runs after the close.
    event->accept();
    // Checked again inside the deferred call, because `closed_` may have been cleared by the time
    // it runs.
    if (closed_) kit::later(this, [this] { if (closed_) closed_(); });
}

} // namespace orvane
