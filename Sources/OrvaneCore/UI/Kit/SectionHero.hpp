#pragma once

#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

class KitButton;

// The dark introductory card of the rule pages: a headline with an optional italic tail, a subtitle,
// phrase → result pairs, an optional light button and an optional close button.
class SectionHero : public QWidget {
public:
    struct Content {
        QString headline;
        std::optional<QString> italicTail;
        QString subtitle;
        std::vector<std::pair<QString, QString>> examples;
        std::optional<QString> actionTitle;
        std::function<void()> action;
        std::function<void()> onDismiss;
    };

    explicit SectionHero(Content content, QWidget* parent = nullptr);

    QWidget* closeButton() const { return close_; }
    KitButton* actionButton() const { return actionButton_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Content content_;
    QWidget* close_ = nullptr;
    KitButton* actionButton_ = nullptr;
};

} // namespace orvane
