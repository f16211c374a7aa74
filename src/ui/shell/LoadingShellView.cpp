/*
 * Paints a pulsing placeholder of the shell by hand, with no child widgets. Showing the view
 * starts the pulse through follow() and hiding it stops it. Each value of the pulse lands in
 * m_opacity and asks for a repaint, and paintEvent() reads that one field for everything that
 * fades.
 */
#include "ui/shell/LoadingShellView.h"

#include "ui/shell/ShellMetrics.h"
#include "ui/shell/SidebarWordmark.h"

#include "ui/design/AnimatedValue.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Theme.h"

#include <QPainter>

namespace Quorvel {

LoadingShellView::LoadingShellView(QWidget *parent)
    : QWidget(parent)
    , m_pulse(new AnimatedValue(this, Timing::easeInOut(0.9), 1))
{
    setAccessibleName(QStringLiteral("Quorvel загружает локальную библиотеку"));
    connect(m_pulse, &AnimatedValue::valueChanged, this, [this](qreal value) {
        m_opacity = value;
        update();
    });
}

void LoadingShellView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void LoadingShellView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse->stop();
}

bool LoadingShellView::event(QEvent *event)
{
    // A hidden view ignores the change, or the pulse would run unseen; showEvent() calls follow()
    // anyway.
    if (Theme::isLookChange(event) && isVisible())
        follow();
    return QWidget::event(event);
}

// A pulse already running is left alone, so a change of look doesn't make it jump back to full
// opacity.
void LoadingShellView::follow()
{
    // Under reduced motion the pulse stands still, dimmed.
    if (Theme::reducesMotionFor(this) || !m_pulse->isRunning())
        m_pulse->repeat(1, dimmedOpacity, AnimatedValue::Repeat::alternate, dimmedOpacity);
}

void LoadingShellView::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), tokens.backgroundPrimary);
    painter.setOpacity(m_opacity);

    const auto fill = [&painter](const QRectF &box, qreal radius, const QColor &colour) {
        painter.fillPath(ContinuousShape::roundedRect(box, radius), colour);
    };

    // Sidebar: the wordmark, seven bars.
    const qreal sidebar = ShellMetrics::sidebarWidth;
    const qreal wordmarkHeight
        = paintSidebarWordmark(painter, font(), height(), tokens.backgroundSecondary, tokens.textPrimary);
    qreal y = 16 + wordmarkHeight + 20 + 14;
    // A bar that would not fit whole is left out: with a wordmark 40 high and a height of 300,
    // bars start at 90, 140, 190 and 240, and the fifth would end at 326.
    for (int bar = 0; bar < 7 && y + 36 <= height(); ++bar, y += 36 + 14)
        fill(QRectF(16, y, sidebar - 32, 36), 8, tokens.backgroundTertiary);

    // The divider is drawn at full opacity, so it stays steady while the rest pulses.
    painter.setOpacity(1);
    painter.fillRect(QRectF(sidebar, 0, 1, height()), tokens.borderPrimary);
    painter.setOpacity(m_opacity);

    // Content: a title bar, a panel, four cards.
    const qreal left = sidebar + 1 + 36;
    const qreal width = qMax<qreal>(0, this->width() - left - 36);
    qreal top = 36;
    fill(QRectF(left, top, qMin<qreal>(280, width), 42), 10, tokens.backgroundTertiary);
    top += 42 + 22;
    fill(QRectF(left, top, width, 240), 16, tokens.backgroundSecondary);
    top += 240 + 22;
    // Three gaps of 16 separate the cards: a width of 648 gives cards of 150, and a very narrow
    // view gives 0, not a negative width.
    const qreal card = qMax<qreal>(0, (width - 3 * 16) / 4);
    for (int index = 0; index < 4; ++index)
        fill(QRectF(left + index * (card + 16), top, card, 120), 14, tokens.backgroundSecondary);
}

} // namespace Quorvel
