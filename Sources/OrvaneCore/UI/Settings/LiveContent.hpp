#pragma once

#include "Store/Store.hpp"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace orvane {

// A content laid out from the stores' states. The controls that can show a new value where they stand
// (switches, the pickers' choices, progress) register how in `values`; the rest is built again.
class LiveContent : public QWidget {
public:
    using Values = std::vector<std::function<void()>>;
    using Build = std::function<void(QVBoxLayout*, Values&)>;

    explicit LiveContent(Build build);
    void follow(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }
    void rebuild();
    void showValues();

private:
    Build build_;
    QVBoxLayout* layout_;
    Values values_;
    std::vector<Subscription> subscriptions_;
};

} // namespace orvane
