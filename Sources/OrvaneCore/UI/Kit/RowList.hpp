#pragma once

#include "OrvaneCore/Presentation/OrvaneTheme.hpp"
#include "OrvaneCore/UI/Kit/CardBackground.hpp"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

// Rows stacked without gaps on one card of radius 14; no rows, no card.
class RowList : public CardBackground {
public:
    explicit RowList(QWidget* parent = nullptr);
    void addRow(QWidget* row) { addContent(row); }
    int rowCount() const;
};

} // namespace orvane
