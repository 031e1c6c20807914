#include "OrvaneCore/UI/Window/MainWindow.hpp"

#include "OrvaneCore/Presentation/OrvaneBrand.hpp"
#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"
#include "OrvaneCore/Presentation/WindowChrome.hpp"
#include "OrvaneCore/Presentation/WindowSizing.hpp"
#include "OrvaneCore/UI/Glyph/GlyphPainting.hpp"
#include "OrvaneCore/UI/Kit/Later.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>

namespace orvane {

namespace {

// Until the pages arrive the window shows the mark and the name on its own base colour.
class EmptyHost final : public QWidget {
public:
    EmptyHost(const bool& dark, const QString& notice) : dark_(dark), notice_(notice) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), toQColor(WindowChrome::background(dark_)));
        const QRectF mark(width() / 2.0 - 36, height() / 2.0 - 60, 72, 72);
        paintGlyph(painter, mark, OrvaneGlyph::idleAmplitude, toQColor(OrvaneBrand::accent));
        QFont font = this->font();
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(dark_ ? QColor(255, 255, 255, 224) : QColor(0, 0, 0, 219));
        painter.drawText(QRectF(0, mark.bottom() + 16, width(), 32), Qt::AlignHCenter | Qt::AlignTop,
                         OrvaneBrand::appName);
        if (!notice_.isEmpty()) {
            font.setPixelSize(14);
            painter.setFont(font);
            painter.setPen(dark_ ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 140));
            painter.drawText(QRectF(40, mark.bottom() + 60, width() - 80, 60), Qt::AlignHCenter | Qt::TextWordWrap,
                             notice_);
        }
    }

private:
    const bool& dark_;
    const QString& notice_;
};

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(identifier);
    setWindowTitle(OrvaneBrand::appName);
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);
    setPages(new EmptyHost(dark_, notice_));
    setDark(false);
}

void MainWindow::setPages(QWidget* pages)
{
    if (pages_) {
        stack_->removeWidget(pages_);
        pages_->deleteLater();
    }
    pages_ = pages;
    stack_->insertWidget(0, pages_);
    if (!route_)
        stack_->setCurrentWidget(pages_);
}

void MainWindow::setSetupRoute(QWidget* route)
{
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
        route_->setFocus();
    } else {
        stack_->setCurrentWidget(pages_);
    }
}

void MainWindow::setDark(bool dark)
{
    dark_ = dark;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(WindowChrome::background(dark)));
    setPalette(palette);
    setAutoFillBackground(true);
    update();
    if (pages_) pages_->update();
}

void MainWindow::setNotice(const QString& notice)
{
    notice_ = notice;
    if (pages_) pages_->update();
}

void MainWindow::applyDefaultSize()
{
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
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing hides the window; the app lives on in the tray. The follow-up runs after the close.
    event->accept();
    if (closed_) kit::later(this, [this] { if (closed_) closed_(); });
}

} // namespace orvane
