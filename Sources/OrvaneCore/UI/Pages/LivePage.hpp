#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/Presentation/Pages.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::pages {

// A page that builds its content anew from the root state whenever asked.
class LivePage : public QWidget {
public:
    explicit LivePage(std::function<QWidget*()> build, QWidget* parent = nullptr);
    void refresh();
    void setBuild(std::function<QWidget*()> build)
    {
        build_ = std::move(build);
        refresh();
    }
    QWidget* content() const { return content_; }

private:
    std::function<QWidget*()> build_;
    QWidget* content_ = nullptr;
};

} // namespace orvane::pages
