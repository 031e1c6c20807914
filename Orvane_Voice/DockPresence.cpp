#include "DockPresence.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace orvane {

bool DockPresence::quitRequested = false;
bool DockPresence::updateRelaunchPending = false;
std::function<bool()> DockPresence::shouldTerminateHook = [] { return false; };

namespace {
bool systemQuitPending = false;

bool isMainWindow(const QWidget* widget)
{
    return qobject_cast<const QMainWindow*>(widget) != nullptr;
}
} // namespace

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
    quitRequested = true;
    requestTermination();
}

void DockPresence::noteSystemQuit() { systemQuitPending = true; }

bool DockPresence::isSystemQuit() { return systemQuitPending; }

void DockPresence::requestTermination()
{
    const QuitReasons reasons{quitRequested, isSystemQuit(), updateRelaunchPending,
                              shouldTerminateHook && shouldTerminateHook()};
    if (terminationReply(reasons) == TerminationReply::terminateNow) {
        QApplication::quit();
        return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isMainWindow(widget) && widget->isVisible()) widget->close();
    }
}

} // namespace orvane
