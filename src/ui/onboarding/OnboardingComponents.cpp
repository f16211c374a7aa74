/*
 * Supplies the widgets and painting helpers that the wizard's steps are built from. The pressable
 * buttons share one base, which carries the press and hover feedback; their paintEvent() calls
 * beginPaint() and then draws panels, symbols and text in the current palette. Toggle rows, line
 * edits and pressables take their state from code through show() or setSelected() with signals
 * blocked, so that it does not pass for a user's action. The rail does not change the step itself:
 * a click emits stepSelected(), and the rows change when its show() is called.
 */
#include "ui/onboarding/OnboardingComponents.h"

#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace Quorvel {

// The fill is inset by half the border width so that its own edge lies under the border. With a
// width of 2 and a radius of 13, the fill is inset by 1 and keeps radius 13, while the edge is
// drawn for the full rectangle with radius 14. A width of 0 draws the fill alone.
void paintRoundedPanel(
    QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border, qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = borderWidth / 2;
    painter.fillPath(ContinuousShape::roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius), fill);
    if (borderWidth > 0)
        paintCardEdge(painter, rect, Outline::rounded(radius + inset), border, borderWidth);
    painter.restore();
}

// Dims a disabled button to 0.4 through an opacity effect, which is made on the first call and
// reused after. An effect of another kind on the button would be lost, since Qt deletes the old
// one when a new one is set.
void setButtonEnabled(QAbstractButton *button, bool enabled)
{
    button->setEnabled(enabled);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(button);
        button->setGraphicsEffect(effect);
    }
    effect->setOpacity(enabled ? 1.0 : 0.4);
}

// takeAt() hands each item over, so it has to be deleted here. A widget is hidden at once, because
// deleteLater() leaves it in place until control returns to the event loop. A nested layout is its
// own item: it is emptied first and then goes with the delete of item, so it needs no second one.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

// Step heading.

OnboardingStepTitle::OnboardingStepTitle(
    const QString &eyebrow, const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    auto *overline
        = new TokenLabel(eyebrow.toUpper(), QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary, this);
    overline->setTracking(0.9);
    auto *heading = new TokenLabel(title, QuorvelType::sans(36, QFont::Medium), TokenLabel::Colour::primary, this);
    heading->setTracking(-0.8);
    heading->setWordWrap(true);
    auto *text = new TokenLabel(detail, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary, this);
    text->setWordWrap(true);
    column->addWidget(overline);
    column->addWidget(heading);
    column->addWidget(text);
}

TokenLabel *onboardingCaption(const QString &text, QWidget *parent)
{
    auto *label = new TokenLabel(text, QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary, parent);
    label->setTracking(0.8);
    return label;
}

// Press feedback.

OnboardingPressable::OnboardingPressable(QWidget *parent)
    : QAbstractButton(parent)
    , m_feedback(new ButtonFeedback(this, Timing::easeOut(0.14), ButtonFeedback::onboarding))
{
    // Checked means selected for the cards derived from this class; the rail's rows turn it off
    // again.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void OnboardingPressable::setSelected(bool selected)
{
    if (isChecked() != selected) {
        const QSignalBlocker blocker(this);
        setChecked(selected);
    }
    update();
}

// Applies the press feedback to the painter but returns the plain widget rectangle: callers draw
// in these coordinates and the painter's transform does the rest.
QRectF OnboardingPressable::beginPaint(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    m_feedback->transform(painter, frame);
    return frame;
}

bool OnboardingPressable::isHovered() const
{
    return m_feedback->isHovered();
}

bool OnboardingPressable::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

// Choice card.

namespace {

// text broken into lines of width as a label wraps it, at most lines of them, the last ending in
// "…" when the text goes on: a detail that does not fit is cut visibly, never mid-line.
QString withinLines(const QString &text, const QFont &font, int width, int lines)
{
    QTextLayout layout(text, font);
    QStringList shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With lines at 2, the first line is stored as wrapped and the second takes all the
        // remaining text, cut with an ellipsis if the wrapped line would not reach the end of it.
        // lines has to be at least 1, or this test is never met.
        if (shown.size() == lines - 1) {
            const QString rest = text.mid(line.textStart());
            const bool last = line.textStart() + line.textLength() >= text.size();
            shown.append(last ? rest.trimmed() : QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return shown.join(u'\n');
}

} // namespace

OnboardingChoiceCard::OnboardingChoiceCard(
    const QString &icon, const QString &title, const QString &detail, bool compact, QWidget *parent)
    : OnboardingPressable(parent)
    , m_icon(icon)
    , m_compact(compact)
    , m_title(
          new TokenLabel(title, QuorvelType::sans(compact ? 13 : 14, QFont::Medium), TokenLabel::Colour::primary, this))
    , m_detail(new TokenLabel(detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this))
    , m_note(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary, this))
    , m_detailText(detail)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(detail);
    // The labels lie on top of the card, so they let the mouse through; otherwise a click on the
    // text would not go straight to the button.
    for (TokenLabel *label : { m_title, m_detail, m_note }) {
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The detail comes broken into its lines already (shownDetail).
    m_detail->setWordWrap(false);
    m_note->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// An empty note hides its label. The labels are placed here as well as in resizeEvent(), which
// does not run when the new text leaves the card's size as it was.
void OnboardingChoiceCard::setNote(const QString &note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    updateGeometry();
    placeLabels();
}

// m_detailText keeps the whole text. placeLabels() may put a shortened version in the label, and
// wrapping again at another width has to start from the whole.
void OnboardingChoiceCard::setDetail(const QString &detail)
{
    m_detailText = detail;
    m_detail->setText(detail);
    setAccessibleDescription(detail);
    updateGeometry();
    placeLabels();
}

// Adds up the same heights and 4-pixel gaps as placeLabels(), and the two have to stay in step or
// the labels would overrun the card. The result is never less than the icon tile with its padding,
// nor less than 62 for a compact card and 84 for a full one.
int OnboardingChoiceCard::heightForWidth(int width) const
{
    const int text = textWidth(width);
    const int detailHeight = shownDetail(text).second;
    int height = padding() * 2 + m_title->heightForWidth(text) + 4 + detailHeight;
    // isVisibleTo(this) is true for a shown note even while the card itself is not on screen, when
    // isVisible() would be false and the height too small.
    if (m_note->isVisibleTo(this))
        height += 4 + m_note->heightForWidth(text);
    return std::max({ height, padding() * 2 + tileEdge(), m_compact ? 62 : 84 });
}

QSize OnboardingChoiceCard::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

QSize OnboardingChoiceCard::minimumSizeHint() const
{
    return QSize(textLeft() + padding() + 80, m_compact ? 62 : 84);
}

// Returns the broken text with its height, one line spacing for each line: two lines hold one
// newline, so the count is 1 + 1. A compact card gets up to two lines, a full one up to three.
std::pair<QString, int> OnboardingChoiceCard::shownDetail(int width) const
{
    if (m_detailText.isEmpty())
        return { QString(), 0 };
    const QString shown = withinLines(m_detailText, m_detail->font(), width, m_compact ? 2 : 3);
    return { shown, int(shown.count(u'\n') + 1) * m_detail->fontMetrics().lineSpacing() };
}

void OnboardingChoiceCard::resizeEvent(QResizeEvent *event)
{
    OnboardingPressable::resizeEvent(event);
    placeLabels();
}

void OnboardingChoiceCard::placeLabels()
{
    const int text = textWidth(width());
    int y = padding();
    const int titleHeight = m_title->heightForWidth(text);
    m_title->setGeometry(textLeft(), y, text, titleHeight);
    y += titleHeight + 4;
    const auto [detail, detailHeight] = shownDetail(text);
    m_detail->setText(detail);
    m_detail->setGeometry(textLeft(), y, text, detailHeight);
    y += detailHeight + 4;
    m_note->setGeometry(textLeft(), y, text, m_note->heightForWidth(text));
}

void OnboardingChoiceCard::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    const QRectF frame = beginPaint(painter);
    const bool selected = isChecked();
    QColor fill = tokens.backgroundTertiary;
    if (selected)
        fill.setAlphaF(0.82);
    else
        fill = feedback().mixed(tokens.backgroundPrimary, tokens.backgroundSecondary);
    // Multiplied into the opacity already on the painter, so it dims the panel, icon and mark
    // alike; the labels are child widgets and paint themselves.
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * 0.55);
    paintRoundedPanel(
        painter, frame, 13, fill, selected ? tokens.borderStrong : tokens.borderPrimary, selected ? 2 : 1);
    if (showsFocusRing()) {
        painter.setPen(QPen(tokens.textPrimary, 1, Qt::DashLine));
        painter.drawPath(ContinuousShape::roundedRect(frame.adjusted(3, 3, -3, -3), 11));
    }
    if (!m_icon.isEmpty()) {
        const QRectF tile(padding(), padding(), tileEdge(), tileEdge());
        paintRoundedPanel(painter, tile, m_compact ? 9 : 11,
            selected ? tokens.backgroundInverse : tokens.backgroundTertiary, Qt::transparent, 0);
        SymbolImages::paint(painter, tile, m_icon, m_compact ? 14 : 17, QFont::Medium,
            selected ? tokens.textInverse : tokens.textPrimary);
    }
    // QRectF::right() is x plus width, so the 18-pixel mark ends exactly padding() before the
    // edge.
    const QRectF mark(frame.right() - padding() - 18, padding(), 18, 18);
    SymbolImages::paint(painter, mark, selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
        13, QFont::Normal, selected ? tokens.textPrimary : tokens.textTertiary);
}

// Toggle row.

OnboardingToggleRow::OnboardingToggleRow(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_switch(new QuorvelSwitch(title, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *heading = new TokenLabel(title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, this);
    auto *text = new TokenLabel(detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
    heading->setWordWrap(true);
    text->setWordWrap(true);
    column->addWidget(heading);
    column->addWidget(text);
    row->addLayout(column, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_switch->setCheckable(true);
    connect(m_switch, &QAbstractButton::toggled, this, &OnboardingToggleRow::toggled);
}

void OnboardingToggleRow::show(bool on)
{
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
}

// A click anywhere on the row works the switch; letting go outside the row leaves it alone.
// click() does nothing while the switch is disabled.
void OnboardingToggleRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_switch->click();
}

void OnboardingToggleRow::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    paintRoundedPanel(painter, QRectF(rect()), 12, tokens.backgroundPrimary, tokens.borderPrimary);
}

// Line edit.

OnboardingLineEdit::OnboardingLineEdit(const QString &placeholder, QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    setFrame(false);
    setFont(QuorvelType::sans(14, QFont::Normal));
    setTextMargins(12, 0, 12, 0);
    setFixedHeight(40);
    // The stock field draws its text and cursor over our fill; its own frame and base are off.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
}

// Equal text returns early because setText() moves the cursor to the end and clears the undo
// history, which would disturb someone typing if their own text were set again.
void OnboardingLineEdit::show(const QString &text)
{
    if (this->text() == text)
        return;
    const QSignalBlocker blocker(this);
    setText(text);
}

void OnboardingLineEdit::paintEvent(QPaintEvent *event)
{
    // A read-only field is shown as plain text, with nothing that invites typing.
    if (!isReadOnly()) {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        // This painter has to be gone before QLineEdit::paintEvent() opens its own, as a widget
        // takes one painter at a time; the end of the block sees to that.
        QPainter painter(this);
        // The edge is what shows an empty field: the controls' edge colour, 3:1 on any background.
        paintRoundedPanel(painter, QRectF(rect()), 10, tokens.backgroundPrimary,
            hasFocus() ? tokens.textPrimary : tokens.borderControl, hasFocus() ? 2 : 1);
    }
    QLineEdit::paintEvent(event);
}

QWidget *onboardingTextField(const QString &title, OnboardingLineEdit *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *label = new TokenLabel(title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, box);
    label->setBuddy(field);
    field->setAccessibleName(title);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

// Rail.

namespace {

// One step of the rail. Beyond its own index it keeps just the step numbers last given to show(),
// and its look follows from comparing them with m_index.
class RailRow : public OnboardingPressable {
public:
    RailRow(int index, const QString &label, QWidget *parent)
        : OnboardingPressable(parent)
        , m_index(index)
    {
        setText(label);
        setAccessibleName(label);
        // The base class makes its buttons checkable; here a click only asks for a step, and the
        // row must not look current until show() says so.
        setCheckable(false);
        setMinimumHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void show(int current, int furthest)
    {
        m_current = current;
        m_furthest = furthest;
        // With step 2 current and 4 the furthest, rows 0, 1, 3 and 4 can be pressed; row 2 and
        // those past 4 cannot, and leave the Tab chain too.
        const bool reachable = m_index <= furthest && m_index != current;
        setEnabled(reachable);
        setFocusPolicy(reachable ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(reachable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAccessibleDescription(reachable ? QStringLiteral("Вернуться к этому шагу") : QString());
        setToolTip(reachable ? QStringLiteral("Вернуться к этому шагу") : QString());
        update();
    }
    QSize sizeHint() const override { return QSize(OnboardingRail::width - 44, 38); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        const QRectF frame = beginPaint(painter);
        const bool current = m_index == m_current;
        if (current) {
            QColor fill = tokens.backgroundTertiary;
            fill.setAlphaF(0.72);
            paintRoundedPanel(painter, frame, 10, fill, Qt::transparent, 0);
        }
        if (showsFocusRing()) {
            painter.setPen(QPen(tokens.textPrimary, 1, Qt::DashLine));
            painter.drawPath(ContinuousShape::roundedRect(frame.adjusted(1, 1, -1, -1), 10));
        }
        const QRectF badge(8, (frame.height() - 24) / 2, 24, 24);
        painter.setPen(Qt::NoPen);
        // Rows up to the current one have a filled badge, and those before it a tick in place of
        // the number. m_furthest plays no part, so a step already reached but after the current
        // one looks like one still to come.
        painter.setBrush(m_index <= m_current ? tokens.backgroundInverse : tokens.backgroundTertiary);
        painter.drawEllipse(badge);
        if (m_index < m_current) {
            SymbolImages::paint(painter, badge, QStringLiteral("checkmark"), 9, QFont::Bold, tokens.textInverse);
        } else {
            painter.setFont(QuorvelType::sans(12, QFont::Normal));
            painter.setPen(current ? tokens.textInverse : tokens.textTertiary);
            painter.drawText(badge, Qt::AlignCenter, QString::number(m_index + 1));
        }
        painter.setFont(QuorvelType::sans(13, QFont::Medium));
        painter.setPen(current ? tokens.textPrimary : tokens.textTertiary);
        // The badge ends at 32, so the title starts at 43 and is 51 narrower than the frame,
        // ending 8 before its right edge.
        const QRectF label(badge.right() + 11, 0, frame.width() - badge.right() - 19, frame.height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    int m_index;
    int m_current = 0;
    int m_furthest = 0;
};

} // namespace

OnboardingRail::OnboardingRail(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(6);
    auto *heading = new TokenLabel(
        QStringLiteral("ПЕРСОНАЛИЗАЦИЯ"), QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary, this);
    heading->setTracking(0.9);
    column->addWidget(heading);
    column->addSpacing(8);
    for (int index = 0; index < labels.size(); ++index) {
        auto *row = new RailRow(index, labels[index], this);
        connect(row, &QAbstractButton::clicked, this, [this, index] { emit stepSelected(index); });
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(
        new SymbolGlyph(QStringLiteral("lock.open"), 12, &QuorvelPalette::textTertiary, this), 0, Qt::AlignTop);
    auto *note = new TokenLabel(QStringLiteral("Настройки можно изменить позже"), QuorvelType::sans(12, QFont::Normal),
        TokenLabel::Colour::tertiary, this);
    note->setWordWrap(true);
    footer->addWidget(note, 1);
    column->addLayout(footer);
    show(0, 0);
}

void OnboardingRail::show(int currentStep, int furthestStep)
{
    const QList<QWidget *> rows(m_rows.cbegin(), m_rows.cend());
    // The rows are animated only when the step changes: not while m_current is negative, nor when
    // just the furthest step moves. The snapshot comes before the rows are updated, since it has
    // to hold their earlier state.
    const bool moves = m_current >= 0 && currentStep != m_current;
    const Transition::Snapshot before = moves ? Transition::Snapshot(this, rows) : Transition::Snapshot();
    m_current = currentStep;
    for (QAbstractButton *row : m_rows)
        static_cast<RailRow *>(row)->show(currentStep, furthestStep);
    if (!before.isEmpty())
        Transition::relayout(before, rows, { {}, 1, { 0.24, 1.0 } });
}

void OnboardingRail::paintEvent(QPaintEvent *)
{
    QColor fill = Theme::paletteFor(this).backgroundSecondary;
    fill.setAlphaF(0.72);
    QPainter(this).fillRect(rect(), fill);
}

} // namespace Quorvel
