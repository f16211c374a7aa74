/*
 * Steps a whole number within a range by pointer or keyboard. Clicks and keys both end in step(),
 * which limits the value, updates the buttons and then emits stepped(). show() sets the value and
 * range from outside and emits nothing, so a handler of stepped() can call it without a loop. The
 * widget itself takes the focus and paints the ring around both buttons.
 */
#include "ui/onboarding/OnboardingStepper.h"

#include "ui/onboarding/OnboardingComponents.h"

#include "ui/design/Painting.h"
#include "ui/design/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace Quorvel {

namespace {

// Margin left free around the buttons, so that the focus ring painted along the widget's edge has
// room outside them.
constexpr int ringRoom = 2;

// One of the stepper's two buttons: a rounded square with a drawn − or +, held down it repeats.
class StepButton : public OnboardingPressable {
public:
    StepButton(bool increments, const QString &help, QWidget *parent)
        : OnboardingPressable(parent)
        , m_increments(increments)
    {
        setCheckable(false);
        setAutoRepeat(true);
        // The stepper takes the keyboard; its buttons are for the pointer.
        setFocusPolicy(Qt::NoFocus);
        setToolTip(help);
        setAccessibleName(help);
        setFixedSize(32, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        const QRectF frame = beginPaint(painter);
        if (!isEnabled())
            painter.setOpacity(0.4);
        paintRoundedPanel(painter, frame, 8,
            isHovered() && isEnabled() ? tokens.backgroundTertiary : tokens.backgroundSecondary, tokens.borderPrimary);
        painter.setPen(QPen(tokens.textPrimary, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre = frame.center();
        constexpr qreal arm = 5;
        painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        if (m_increments)
            painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    }

private:
    bool m_increments;
};

} // namespace

OnboardingStepper::OnboardingStepper(const QString &accessibleName, QWidget *parent)
    : QWidget(parent)
    , m_down(new StepButton(false, QStringLiteral("Меньше"), this))
    , m_up(new StepButton(true, QStringLiteral("Больше"), this))
{
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
    row->setSpacing(6);
    row->addWidget(m_down);
    row->addWidget(m_up);
    // With auto-repeat on, a held button emits clicked again and again, and each one is a full
    // step with its own signal.
    connect(m_down, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_up, &QAbstractButton::clicked, this, [this] { step(1); });
}

void OnboardingStepper::show(int value, int minimum, int maximum)
{
    m_value = value;
    m_minimum = minimum;
    m_maximum = maximum;
    updateButtons();
}

void OnboardingStepper::step(int by)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With a range of 1 to 5 and a value of 9, a step down gives 8, limited to 5.
    const int next = std::clamp(m_value + by, m_minimum, std::max(m_minimum, m_maximum));
    if (next == m_value)
        return;
    // Value and buttons are settled before the signal, so a handler that reads value() or calls
    // show() is not overwritten afterwards.
    m_value = next;
    updateButtons();
    emit stepped(m_value);
}

void OnboardingStepper::updateButtons()
{
    // A value above the range leaves only the down button enabled; equal bounds with the value on
    // them disable both.
    m_down->setEnabled(m_value > m_minimum);
    m_up->setEnabled(m_value < m_maximum);
}

void OnboardingStepper::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
        step(1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus:
        step(-1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A handled key is accepted even at a limit where nothing changes, so an arrow does not go on
    // to a parent and scroll it.
    event->accept();
}

void OnboardingStepper::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), Outline::rounded(11), tokens.borderStrong);
}

void OnboardingStepper::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void OnboardingStepper::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace Quorvel
