#pragma once

#include "OrvaneCore/UI/Kit/SectionHero.hpp"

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
    QWidget* host_;
    QWidget* column_;
    QWidget* title_ = nullptr;
    KitButton* actionButton_ = nullptr;
    SectionHero* hero_ = nullptr;
};

} // namespace orvane
