/*
 * Builds the scrolling page frame and the dark hero card it can carry. SectionPage stacks a header
 * row, the hero and the caller's content in column_, which is centred inside host_, the scroll
 * area's widget. SectionHero stacks a headline, subtitle, example pairs and a button in a layout,
 * while its close button floats above them and is placed on each resize. Optional parts are
 * created only when their content is given, so the matching accessors can return null.
 */
#include "OrvaneCore/UI/Kit/SectionHero.hpp"
#include "OrvaneCore/UI/Kit/SectionPage.hpp"

#include "OrvaneCore/UI/Kit/Appearance.hpp"
#include "OrvaneCore/UI/Kit/CloseButton.hpp"
#include "OrvaneCore/UI/Kit/KitPainting.hpp"
#include "OrvaneCore/UI/Kit/KitStyle.hpp"
#include "OrvaneCore/UI/Kit/KitText.hpp"
#include "OrvaneCore/UI/Kit/LightButton.hpp"
#include "OrvaneCore/UI/Kit/SolidButton.hpp"
#include "OrvaneCore/UI/Kit/Symbols.hpp"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {
namespace {

constexpr FontSpec headlineFont{27, FontWeight::regular, FontDesign::serif};
// A colour role that ignores the scheme, since the hero's gradient is the same in light and dark.
const KitText::ColorRole whiteAt(double alpha)
{
    return [alpha](ColorScheme) { return OrvaneTheme::white.withAlpha(alpha); };
}

// The headline and its italic tail as one wrapped run; both parts are inserted as plain text.
class HeadlineText : public QWidget {
public:
    HeadlineText(const QString& headline, const std::optional<QString>& tail, QWidget* parent) : QWidget(parent)
    {
        QTextCharFormat upright;
        upright.setFont(kit::font(headlineFont));
        upright.setForeground(Qt::white);
        QTextCharFormat italic = upright;
        italic.setFont(kit::font(headlineFont.italicized()));
        // A QTextDocument has a margin of its own by default; at zero the headline lines up with
        // the subtitle below it.
        document_.setDocumentMargin(0);
        QTextCursor cursor(&document_);
        cursor.insertText(headline, upright);
        // The joining space is added here, so neither the headline nor the tail needs to carry
        // one.
        if (tail)
            cursor.insertText(QStringLiteral(" ") + *tail, italic);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString plainText() const { return document_.toPlainText(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measuring changes the shared document's text width, and the floor of 1 matters because a
        // negative width would turn wrapping off.
        document_.setTextWidth(std::max(1, width));
        return static_cast<int>(std::ceil(document_.size().height()));
    }
    QSize sizeHint() const override
    {
        // A width of -1 turns wrapping off, so idealWidth gives the natural length. A headline 750
        // long is then offered 600 wide, with the height its wrapped lines need there.
        document_.setTextWidth(-1);
        const int w = static_cast<int>(std::ceil(std::min(document_.idealWidth(), 600.0)));
        return {w, heightForWidth(w)};
    }
    // One line: the height at the width given comes from heightForWidth. Measured at 40 wide, each word would
    // take a line and a scroll area would grow by all of them.
    QSize minimumSizeHint() const override { return {40, QFontMetrics(kit::font(headlineFont)).height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Size queries leave the document at the last width they tried, so the real width must be
        // set again before drawing.
        document_.setTextWidth(width());
        document_.drawContents(&painter);
    }

private:
    // Mutable because the const size queries must set the text width in order to measure.
    mutable QTextDocument document_;
};

// A phrase or result of a hero pair: one line, truncated when it does not fit.
class PairChip : public QWidget {
public:
    PairChip(const QString& text, bool italic, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(11, 6, 11, 6);
        FontSpec spec = OrvaneTheme::callout;
        if (italic)
            spec = spec.italicized();
        // Elided mode lets the chip shrink with its row; the label recomputes the cut text at each
        // paint.
        label_ = new KitText(text, spec, whiteAt(0.92), KitText::Mode::elided, this);
        layout->addWidget(label_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        kit::fillContinuousRect(painter, rect(), OrvaneTheme::heroChipRadius, kit::color(OrvaneTheme::white.withAlpha(0.16)));
    }

private:
    KitText* label_;
};

// The arrow between the two chips of a pair; its fixed box keeps its size when the chips are
// squeezed.
class ArrowGlyph : public QWidget {
public:
    explicit ArrowGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        kit::paintSymbol(painter, "arrow.right", QRectF(rect()).center(), 10,
                         kit::color(OrvaneTheme::white.withAlpha(0.5)));
    }
};

// A short accent-coloured text on a pale capsule of the same accent, kept at the size of its text
// plus margins.
class Badge : public QWidget {
public:
    Badge(const QString& text, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 3, 8, 3);
        layout->addWidget(new KitText(text, SectionPageMetrics::badge,
                                      [](ColorScheme) { return OrvaneBrand::accent; }, KitText::Mode::oneLine, this));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::color(OrvaneBrand::accent.withAlpha(0.16)));
        painter.drawPath(kit::capsule(rect()));
    }
};

} // namespace

// The parameter has been moved from by the time the body runs, so everything below reads content_.
// The member also keeps the callbacks alive for the buttons' connections.
SectionHero::SectionHero(Content content, QWidget* parent) : QWidget(parent), content_(std::move(content))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 26, 26, 26);
    layout->setSpacing(14);
    layout->addWidget(new HeadlineText(content_.headline, content_.italicTail, this));
    layout->addWidget(new KitText(content_.subtitle, OrvaneTheme::body, whiteAt(0.72), KitText::Mode::wrapped, this));
    if (!content_.examples.empty()) {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(8);
        // The 2 on top adds to the layout's spacing of 14, putting the first pair 16 below the
        // subtitle.
        rows->setContentsMargins(0, 2, 0, 0);
        for (const auto& [left, right] : content_.examples) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new PairChip(left, true, this), 0);
            row->addWidget(new ArrowGlyph(this), 0, Qt::AlignVCenter);
            row->addWidget(new PairChip(right, false, this), 0);
            // The stretch takes the spare width, so the chips stay together at the left.
            row->addStretch(1);
            rows->addLayout(row);
        }
        layout->addLayout(rows);
    }
    // Both the title and the action are required; with only one of them actionButton_ stays null.
    if (content_.actionTitle && content_.action) {
        layout->addSpacing(4);
        actionButton_ = new LightButton(*content_.actionTitle, this);
        connect(actionButton_, &QAbstractButton::clicked, this, [this] { content_.action(); });
        layout->addWidget(actionButton_, 0, Qt::AlignLeft);
    }
    // The close button is left out of the layout so it takes no room from the headline;
    // resizeEvent positions it.
    if (content_.onDismiss) {
        auto* close = new CloseButton({22, 10, [](ColorScheme) { return OrvaneTheme::white.withAlpha(0.75); },
                                       [](ColorScheme) { return OrvaneTheme::white.withAlpha(0.14); }},
                                      this);
        close->setCursor(Qt::ArrowCursor);
        connect(close, &QAbstractButton::clicked, this, [this] { content_.onDismiss(); });
        close_ = close;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SectionHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, kit::color(OrvaneTheme::heroStart));
    gradient.setColorAt(1, kit::color(OrvaneTheme::heroEnd));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(kit::continuousRect(rect(), OrvaneTheme::panelRadius));
}

void SectionHero::resizeEvent(QResizeEvent*)
{
    if (close_) {
        // Keeps the button 14 from the top and right edges: in a hero 600 wide, a button 22 wide
        // goes to x = 600 - 14 - 22 = 564. Raising it keeps it above the overlapping headline.
        close_->move(width() - 14 - close_->width(), 14);
        close_->raise();
    }
}

// host_ has no parent until setWidget hands it to the scroll area. It must be declared before
// column_, which is created as its child.
SectionPage::SectionPage(Header header, std::optional<SectionHero::Content> hero, QWidget* content, QWidget* parent)
    : QScrollArea(parent), host_(new QWidget), column_(new QWidget(host_))
{
    setFrameShape(QFrame::NoFrame);
    // Lets host_ follow the viewport's width, so wrapped text reflows as the window is resized
    // instead of needing a horizontal scroll bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    host_->setAutoFillBackground(false);
    kit::seeThrough(this);

    auto* column = new QVBoxLayout(column_);
    const int pad = static_cast<int>(SectionPageMetrics::padding);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(static_cast<int>(SectionPageMetrics::spacing));

    auto* head = new QHBoxLayout;
    head->setSpacing(static_cast<int>(SectionPageMetrics::headerSpacing));
    title_ = new KitText(header.title, SectionPageMetrics::title, OrvaneTheme::primary, KitText::Mode::oneLine, column_);
    head->addWidget(title_, 0, Qt::AlignVCenter);
    if (header.badge)
        head->addWidget(new Badge(*header.badge, column_), 0, Qt::AlignVCenter);
    head->addStretch(1);
    if (header.actionTitle && header.action) {
        actionButton_ = new SolidButton(*header.actionTitle, column_);
        // The action is copied into the connection because header is gone once the constructor
        // returns.
        connect(actionButton_, &QAbstractButton::clicked, this, [action = header.action] { action(); });
        head->addWidget(actionButton_, 0, Qt::AlignVCenter);
    }
    column->addLayout(head);
    if (hero) {
        hero_ = new SectionHero(std::move(*hero), column_);
        column->addWidget(hero_);
    }
    // A null content is allowed and leaves only the header and hero; otherwise the layout gives
    // the widget to column_ as its parent.
    if (content)
        column->addWidget(content);

    // The column is at most 900 wide and centred when the page is wider; content starts at its top.
    column_->setMaximumWidth(static_cast<int>(SectionPageMetrics::maxColumnWidth));
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rows = new QVBoxLayout(host_);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    // The column's stretch factor of 1 gives it all the width up to its maximum, and only the rest
    // goes to the sides. With a maximum of 900, a page 1200 wide leaves 150 on each side.
    centre->addStretch(0);
    centre->addWidget(column_, 1);
    centre->addStretch(0);
    rows->addLayout(centre);
    // Takes the spare height, so a short column is not stretched down the page.
    rows->addStretch(1);
    setWidget(host_);
    // The page shows the window's own background; setWidget turned the fill on.
    host_->setAutoFillBackground(false);
    // The viewport lies behind host_, so a fill on either one would hide the window's background.
    viewport()->setAutoFillBackground(false);
}

void SectionPage::resizeEvent(QResizeEvent* event)
{
    // The base class fits host_ to the viewport and updates the scroll bars here, so this call
    // must stay.
    QScrollArea::resizeEvent(event);
}

} // namespace orvane
