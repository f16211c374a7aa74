#include "ui/design/Transition.h"

#include "ui/design/Motion.h"
#include "ui/design/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr int reducedFadeMilliseconds = 200;
const char transitionProperty[] = "quorvelTransition";
bool enabled = false;

class TransitionOverlay : public QWidget {
public:
    TransitionOverlay(QWidget *parent, const QRect &area, const QPixmap &backdrop, QList<Transition::Layer> layers,
        bool reduced)
        : QWidget(parent)
        , m_backdrop(backdrop)
        , m_layers(std::move(layers))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(area);
        for (Transition::Layer &layer : m_layers) {
            layer.place -= area.topLeft();
            if (reduced)
                layer.movement = Movement { QPointF(), 1, layer.movement.spring };
        }
        const Movement &lead = m_layers.front().movement;
        QVariantAnimation *animation = reduced
            ? new QVariantAnimation(this)
            : new SpringAnimation(lead.spring.response, lead.spring.dampingFraction, this);
        if (reduced) {
            animation->setDuration(reducedFadeMilliseconds);
            animation->setEasingCurve(QEasingCurve::InOutQuad);
        }
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toReal();
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        parent->installEventFilter(this);
        animation->start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new size puts everything in new places: the pictures no longer fit.
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            deleteLater();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_backdrop);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Transition::Layer &layer : std::as_const(m_layers)) {
            // How far the picture is from its hidden end; the spring may overshoot its place.
            const qreal shown = layer.entering ? m_progress : 1 - m_progress;
            const QRectF place(layer.place, layer.picture.deviceIndependentSize());
            painter.save();
            painter.setOpacity(std::clamp(shown, 0.0, 1.0));
            const qreal scale = layer.movement.scale + (1 - layer.movement.scale) * shown;
            painter.translate(place.center() + layer.movement.offset * (1 - shown));
            painter.scale(scale, scale);
            painter.translate(-place.center());
            painter.drawPixmap(place.topLeft(), layer.picture);
            painter.restore();
        }
    }

private:
    QPixmap m_backdrop;
    QList<Transition::Layer> m_layers;
    qreal m_progress = 0;
};

// Ends the transition still playing for target, if any.
void finishFor(QWidget *target)
{
    const auto running = target->property(transitionProperty).value<QPointer<QWidget>>();
    delete running.data();
    target->setProperty(transitionProperty, QVariant());
}

// The part of the parent the picture crosses on its way.
QRect travelArea(const QWidget *target, const Movement &movement, bool reduced)
{
    const QRectF place = target->geometry();
    QRectF far = place;
    if (!reduced) {
        far = QRectF(QPointF(), place.size() * movement.scale);
        far.moveCenter(place.center() + movement.offset);
    }
    return place.united(far).toAlignedRect().intersected(target->parentWidget()->rect());
}

// What target paints, on a clear picture: a widget that leaves parts of itself unpainted (a shade,
// a capsule's corners) lets what lies beneath show through its picture as it does through itself,
// where grab() would fill those parts with the window's background colour.
QPixmap pictureOf(QWidget *target)
{
    const qreal ratio = target->devicePixelRatioF();
    QPixmap picture(target->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    target->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

bool playsFor(const QWidget *target)
{
    const QWidget *parent = target->parentWidget();
    return enabled && parent && parent->isVisible() && !target->geometry().isEmpty();
}

} // namespace

void Transition::setEnabled(bool on)
{
    enabled = on;
}

bool Transition::isEnabled()
{
    return enabled;
}

QWidget *Transition::play(
    QWidget *parent, const QRect &area, const QPixmap &backdrop, QList<Layer> layers, QWidget *target)
{
    if (layers.isEmpty() || area.isEmpty())
        return nullptr;
    auto *overlay = new TransitionOverlay(parent, area, backdrop, std::move(layers), Theme::reducesMotionFor(parent));
    overlay->show();
    if (target) {
        // Directly above the widget, under whatever lay above it.
        overlay->stackUnder(target);
        target->stackUnder(overlay);
        target->setProperty(transitionProperty, QVariant::fromValue(QPointer<QWidget>(overlay)));
    } else {
        overlay->raise();
    }
    return overlay;
}

void Transition::show(QWidget *target, const Movement &movement)
{
    finishFor(target);
    if (!playsFor(target)) {
        target->show();
        return;
    }
    QWidget *parent = target->parentWidget();
    const QRect area = travelArea(target, movement, Theme::reducesMotionFor(parent));
    const QPixmap backdrop = parent->grab(area);
    target->show();
    play(parent, area, backdrop, { Layer { pictureOf(target), target->pos(), movement, true } }, target);
}

void Transition::hide(QWidget *target, const Movement &movement)
{
    finishFor(target);
    if (!playsFor(target) || !target->isVisible()) {
        target->hide();
        return;
    }
    QWidget *parent = target->parentWidget();
    const QRect area = travelArea(target, movement, Theme::reducesMotionFor(parent));
    const QPixmap picture = pictureOf(target);
    target->hide();
    play(parent, area, parent->grab(area), { Layer { picture, target->pos(), movement, false } }, target);
}

} // namespace Quorvel
