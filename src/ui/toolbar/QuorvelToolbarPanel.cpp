#include "ui/toolbar/QuorvelToolbarPanel.h"

#include "ui/toolbar/FloatingToolbarRootView.h"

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
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setAttribute(Qt::WA_NoSystemBackground, translucent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    connect(content, &FloatingToolbarRootView::shapeChanged, this, &QuorvelToolbarPanel::updateMask);
    setWindowOpacity(0);
}

QuorvelToolbarPanel::~QuorvelToolbarPanel() = default;

void QuorvelToolbarPanel::animate(const QRect &frame, std::optional<qreal> opacity, int milliseconds,
    const QEasingCurve &curve, std::function<void()> done)
{
    stopAnimation();
    auto *group = new QParallelAnimationGroup(this);
    auto *move = new QPropertyAnimation(this, "geometry", group);
    move->setEndValue(frame);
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

void QuorvelToolbarPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

// Without a compositor the translucent corners would come out black: cut them off instead.
void QuorvelToolbarPanel::updateMask()
{
    if (m_translucent)
        return;
    setMask(QRegion(m_content->outline().toFillPolygon().toPolygon()));
}

} // namespace Quorvel
