#pragma once

// The main window ("main"): the host that the app's pages fill, in the app's own base colour for the
// appearance in effect.

#include <QMainWindow>

#include <functional>

class QStackedWidget;

namespace orvane {

class KitText;

class MainWindow final : public QMainWindow {
public:
    static constexpr const char* identifier = "main";

    explicit MainWindow(QWidget* parent = nullptr);

    // The first size, from the primary screen's visible frame.
    void applyDefaultSize();
    // Told after the window has closed, when the close is complete.
    void onClosed(std::function<void()> closed) { closed_ = std::move(closed); }
    // A line across the top of the window, above the pages or the setup, for what the user must know
    // (such as a desktop without a tray); empty hides it.
    void setNotice(const QString& notice);
    QWidget* noticeBar() const { return noticeBar_; }
    // The pages the window shows; the window takes the widget and drops the one before.
    void setPages(QWidget* pages);
    QWidget* pages() const { return pages_; }
    // Shows the first-run setup in place of the pages, taking the widget; nullptr drops the route and
    // shows the pages again.
    void setSetupRoute(QWidget* route);
    QWidget* setupRoute() const { return route_; }
    // Shows, raises and activates the window.
    void bringForward();
    // Where the desktop has no tray to come back from, closing the window minimises it instead of hiding it,
    // so the taskbar still shows it.
    void setMinimisesOnClose(bool minimises) { minimisesOnClose_ = minimises; }
    bool minimisesOnClose() const { return minimisesOnClose_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> closed_;
    bool minimisesOnClose_ = false;
    QWidget* noticeBar_ = nullptr;
    KitText* noticeText_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* pages_ = nullptr;
    QWidget* route_ = nullptr;
};

} // namespace orvane
