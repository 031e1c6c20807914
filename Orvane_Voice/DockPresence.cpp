#include "DockPresence.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace orvane {

namespace {

bool isMainWindow(const QWidget* widget)
{
    return qobject_cast<const QMainWindow*>(widget) != nullptr;
}
} // namespace

DockPresence::DockPresence(std::function<bool()> updateSessionInProgress)
    : updateSessionInProgress_(std::move(updateSessionInProgress))
{
}

TerminationReply DockPresence::terminationReply(const QuitReasons& reasons)
{
    if (reasons.quitRequested || reasons.systemQuit || reasons.updateRelaunchPending ||
        reasons.updateSessionInProgress) {
        return TerminationReply::terminateNow;
    }
    return TerminationReply::cancel;
}

void DockPresence::showInDock(QWidget* mainWindow)
{
    if (!mainWindow) return;
    mainWindow->setWindowState((mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

void DockPresence::hideFromDockIfIdle()
{
    // A hidden window leaves the taskbar by itself on X11; there is no icon to take away.
}

bool DockPresence::hasVisibleMainWindow()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (isMainWindow(widget) && widget->isVisible()) return true;
    }
    return false;
}

void DockPresence::quit()
{
    quitRequested_ = true;
    requestTermination();
}

void DockPresence::noteSystemQuit() { systemQuit_ = true; }

void DockPresence::noteUpdateRelaunch() { updateRelaunchPending_ = true; }

bool DockPresence::isUpdateRelaunchPending() const { return updateRelaunchPending_; }

void DockPresence::requestTermination()
{
    const QuitReasons reasons{quitRequested_, systemQuit_, updateRelaunchPending_,
                              updateSessionInProgress_ && updateSessionInProgress_()};
    if (terminationReply(reasons) == TerminationReply::terminateNow) {
        // Ends the loop without asking the windows first: a window that only minimises on close
        // would turn a quit into a minimise.
        QCoreApplication::exit(0);
        return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isMainWindow(widget) && widget->isVisible()) widget->close();
    }
}

} // namespace orvane
