#include "ui/toolbar/QuorvelToolbarPanel.h"

#include "ui/toolbar/FloatingToolbarRootView.h"

#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace Quorvel {

QuorvelToolbarPanel::QuorvelToolbarPanel(FloatingToolbarRootView *content, bool translucent)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint
            | Qt::NoDropShadowWindowHint)
    , m_content(content)
    , m_translucent(translucent)
{
    setWindowTitle(QStringLiteral("Панель Quorvel"));
    setAccessibleName(QStringLiteral("Панель Quorvel в браузере"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The alpha channel is chosen once, when the window system makes the window; it is taken even
    // without a compositor, so that one starting later shows the shadow at once. Meanwhile the
    // panel paints its own opaque background under the mask.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins());
    layout->addWidget(content);
    connect(content, &FloatingToolbarRootView::shapeChanged, this, &QuorvelToolbarPanel::updateShape);
    setWindowOpacity(0);
}

QuorvelToolbarPanel::~QuorvelToolbarPanel() = default;

void QuorvelToolbarPanel::setTranslucent(bool translucent)
{
    if (translucent == m_translucent)
        return;
    const QRect bar = barGeometry();
    m_translucent = translucent;
    layout()->setContentsMargins(shadowMargins());
    setBarGeometry(bar);
    // The shapes below are read from where the content sits now, also while the panel is hidden.
    layout()->activate();
    if (translucent)
        clearMask();
    else if (windowOpacity() > 0)
        setWindowOpacity(1);
    updateShape();
    update();
}

QMargins QuorvelToolbarPanel::shadowMargins() const
{
    return m_translucent ? QMargins(19, 12, 19, 27) : QMargins();
}

QRect QuorvelToolbarPanel::barGeometry() const
{
    return geometry() - shadowMargins();
}

void QuorvelToolbarPanel::setBarGeometry(const QRect &bar)
{
    setGeometry(bar + shadowMargins());
}

QRegion QuorvelToolbarPanel::inputRegion() const
{
    const QPainterPath shape = m_content->outline().translated(m_content->pos());
    QTransform device;
    device.scale(devicePixelRatioF(), devicePixelRatioF());
    return QRegion(device.map(shape).toFillPolygon().toPolygon());
}

void QuorvelToolbarPanel::setInputShaper(std::function<void(const QRegion &)> shape)
{
    m_inputShaper = std::move(shape);
    updateShape();
}

void QuorvelToolbarPanel::animate(const QRect &bar, std::optional<qreal> opacity, int milliseconds,
    const QEasingCurve &curve, std::function<void()> done)
{
    stopAnimation();
    auto *group = new QParallelAnimationGroup(this);
    auto *move = new QPropertyAnimation(this, "barGeometry", group);
    move->setEndValue(bar);
    move->setDuration(milliseconds);
    move->setEasingCurve(curve);
    group->addAnimation(move);
    if (opacity && m_translucent) {
        auto *fade = new QPropertyAnimation(this, "windowOpacity", group);
        fade->setEndValue(*opacity);
        fade->setDuration(milliseconds);
        fade->setEasingCurve(curve);
        group->addAnimation(fade);
    } else if (opacity) {
        setWindowOpacity(*opacity > 0 ? 1.0 : 0.0);
    }
    m_animation = group;
    m_done = std::move(done);
    connect(group, &QAbstractAnimation::finished, this, [this, group] {
        if (m_animation != group)
            return;
        m_animation = nullptr;
        group->deleteLater();
        if (std::function<void()> done = std::exchange(m_done, {}))
            done();
    });
    group->start();
}

void QuorvelToolbarPanel::stopAnimation()
{
    if (QParallelAnimationGroup *group = m_animation) {
        m_animation = nullptr;
        m_done = {};
        group->stop();
        group->deleteLater();
    }
}

void QuorvelToolbarPanel::finishAnimation()
{
    if (QParallelAnimationGroup *group = m_animation)
        group->setCurrentTime(group->totalDuration());
}

bool QuorvelToolbarPanel::isAnimating() const
{
    return m_animation != nullptr;
}

void QuorvelToolbarPanel::setOpacity(qreal opacity)
{
    setWindowOpacity(m_translucent ? opacity : (opacity > 0 ? 1.0 : 0.0));
}

void QuorvelToolbarPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_translucent) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    m_shadow.paint(
        painter, m_content->outline().translated(m_content->pos()), m_content->shadow(), devicePixelRatioF());
}

void QuorvelToolbarPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void QuorvelToolbarPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window system may have made the window anew.
    updateShape();
}

// Without a compositor the translucent corners would come out black: cut them off instead. With
// one, the shadow is drawn around the bar and the pointer is taken on the bar only.
void QuorvelToolbarPanel::updateShape()
{
    if (!m_translucent) {
        setMask(QRegion(m_content->outline().toFillPolygon().toPolygon()));
        // An input region left from the translucent look would sit where the bar no longer is and
        // cut into it as it grows: the mask alone decides then.
        if (m_inputShaped && m_inputShaper && testAttribute(Qt::WA_WState_Created))
            m_inputShaper(QRegion(0, 0, 0x7fff, 0x7fff));
        return;
    }
    update();
    if (m_inputShaper && testAttribute(Qt::WA_WState_Created)) {
        m_inputShaper(inputRegion());
        m_inputShaped = true;
    }
}

} // namespace Quorvel
