#pragma once

#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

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

// The frame of a main-window page: a scrolling column at most 900 points wide with a serif title, an
// optional badge and action button, an optional hero, then the page's own content.
class SectionPage : public QScrollArea {
public:
    struct Header {
        QString title;
        std::optional<QString> badge;
        std::optional<QString> actionTitle;
        std::function<void()> action;
    };

    SectionPage(Header header, std::optional<SectionHero::Content> hero, QWidget* content, QWidget* parent = nullptr);

    QWidget* column() const { return column_; }
    QWidget* titleLabel() const { return title_; }
    KitButton* actionButton() const { return actionButton_; }
    SectionHero* hero() const { return hero_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void layOutColumn();

    QWidget* host_;
    QWidget* column_;
    QWidget* title_ = nullptr;
    KitButton* actionButton_ = nullptr;
    SectionHero* hero_ = nullptr;
};

} // namespace orvane
