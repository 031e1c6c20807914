#pragma once

// The small views the setup screens are built from. Each takes plain values and reads only the appearance;
// none reads the store or sends an action.

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string_view>

class QVBoxLayout;
class QHBoxLayout;

namespace orvane::setup {

// The green of the setup's success marks: the installed app's badge and the first dictation's check.
constexpr Rgba successGreen{52 / 255.0, 199 / 255.0, 89 / 255.0, 1};

// Fills a band across the top of a card: the card's top corners, square below.
void paintCardTop(QPainter& painter, const QRectF& band, const QColor& color);

// A widget that fills itself with a colour of the scheme.
class Surface : public QWidget {
public:
    using Role = std::function<Rgba(ColorScheme)>;
    explicit Surface(Role role, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Role role_;
};

// A secondary action on a faint fill, with an optional leading symbol.
class QuietButton : public QAbstractButton {
public:
    explicit QuietButton(const QString& title, std::string_view symbol = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string_view symbol_;
};

// Sixteen bars lit by the square root of the level.
class LevelMeter : public QWidget {
public:
    explicit LevelMeter(QWidget* parent = nullptr);
    void setLevel(float level);
    int litBars() const { return lit_; }
    QSize sizeHint() const override { return {280, 34}; }
    QSize minimumSizeHint() const override { return {16 * 10 + 16, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int lit_ = 0;
};

// A card with room for its own soft shadow around it; content goes in contentLayout().
class ShadowCard : public QWidget {
public:
    static constexpr int shadowMargin = 30;
    ShadowCard(double radius, double shadowOpacity, double shadowRadius, double shadowDy, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return layout_; }
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius_, shadowOpacity_, shadowRadius_, shadowDy_;
    QVBoxLayout* layout_;
};

// A yes-or-no question around a live demonstration.
class CheckCard : public ShadowCard {
public:
    CheckCard(const QString& question, const std::optional<QString>& note, QWidget* leading, QWidget* subject,
              QWidget* buttons, QWidget* parent = nullptr);
};

// A bobbing label that says where to act.
class PointingCue : public QWidget {
public:
    PointingCue(const QString& text, bool animated, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    double nudge_ = 0;
    QVariantAnimation animation_;
};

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

// One line of a mock chat.
class MockMessage : public QWidget {
public:
    MockMessage(const QString& name, const QString& text, const QColor& tint, QWidget* parent = nullptr);
};

// The before-and-after sample of a first use.
class SamplePreview : public ShadowCard {
public:
    explicit SamplePreview(OnboardingFeature::FirstUse choice, QWidget* parent = nullptr);
};

} // namespace orvane::setup
