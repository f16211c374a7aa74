#include "ui/toolbar/QuorvelToolbarPanel.h"

#include "ui/design/AnimatedValue.h"
#include "ui/toolbar/FloatingToolbarRootView.h"

#include <QPainter>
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
    , m_motion(new AnimatedValue(this, Timing::instant()))
{
    connect(m_motion, &AnimatedValue::valueChanged, this, &QuorvelToolbarPanel::showMovement);
    connect(m_motion, &AnimatedValue::finished, this, [this] {
        if (!std::exchange(m_animating, false))
            return;
        if (std::function<void()> done = std::exchange(m_done, {}))
            done();
    });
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

void QuorvelToolbarPanel::animate(
    const QRect &bar, std::optional<qreal> opacity, const Timing &timing, std::function<void()> done)
{
    stopAnimation();
    m_barFrom = barGeometry();
    m_barTo = bar;
    m_opacityFrom = windowOpacity();
    m_opacityTo.reset();
    if (opacity && m_translucent)
        m_opacityTo = *opacity;
    else if (opacity)
        setWindowOpacity(*opacity > 0 ? 1.0 : 0.0);
    m_done = std::move(done);
    m_animating = true;
    m_motion->setTiming(timing);
    m_motion->animate(0, 1);
}

void QuorvelToolbarPanel::showMovement(qreal progress)
{
    if (!m_animating)
        return;
    const auto mix = [progress](int from, int to) { return qRound(from + (to - from) * progress); };
    QRect bar;
    bar.setCoords(mix(m_barFrom.left(), m_barTo.left()), mix(m_barFrom.top(), m_barTo.top()),
        mix(m_barFrom.right(), m_barTo.right()), mix(m_barFrom.bottom(), m_barTo.bottom()));
    setBarGeometry(bar);
    if (m_opacityTo)
        setWindowOpacity(m_opacityFrom + (*m_opacityTo - m_opacityFrom) * progress);
}

void QuorvelToolbarPanel::stopAnimation()
{
    if (!std::exchange(m_animating, false))
        return;
    m_done = {};
    m_motion->stop();
}

void QuorvelToolbarPanel::finishAnimation()
{
    if (!m_animating)
        return;
    m_motion->stop();
    showMovement(1);
    m_animating = false;
    if (std::function<void()> done = std::exchange(m_done, {}))
        done();
}

bool QuorvelToolbarPanel::isAnimating() const
{
    return m_animating;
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
