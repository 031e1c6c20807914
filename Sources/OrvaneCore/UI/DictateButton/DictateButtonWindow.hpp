#pragma once

#include "OrvaneCore/Presentation/DictateButtonPanel.hpp"
#include "OrvaneCore/Presentation/DictateButtonPresenter.hpp"
#include "OrvaneCore/UI/DictateButton/DictateButtonView.hpp"

#include <QAbstractButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvane {

// The floating panel that holds the view, placed by the presenter in product coordinates.
class DictateButtonWindow : public DictateButtonPanel {
public:
    DictateButtonWindow(const DictateButtonRoot& root, DictateButtonView::Callbacks callbacks);
    ~DictateButtonWindow() override;

    Point origin() const override;
    void setOrigin(Point origin) override;
    void orderFront() override;
    void orderOut() override;

    DictateButtonView* view() const { return view_; }
    QWidget* window() const;

private:
    DictateButtonView* view_;
};

} // namespace orvane
