#pragma once

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string_view>

namespace orvane::setup {

// The field the first dictation lands in: shows its text, keeps nothing typed into it.
class ProofField : public QWidget {
public:
    explicit ProofField(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    bool showsPlaceholder() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    QPlainTextEdit* editor_;
    QString text_;
};

} // namespace orvane::setup
