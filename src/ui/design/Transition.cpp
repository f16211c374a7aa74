#include "ui/design/Transition.h"

#include "ui/design/Motion.h"
#include "ui/design/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>

namespace Quorvel {

namespace {

const Timing reducedFade = Timing::easeInOut(0.2);
const char transitionProperty[] = "quorvelTransition";
bool transitionsEnabled = false;

using Layer = Transition::Layer;

// Under reduced motion nothing travels or grows: what leaves fades out where it was, what comes
// fades in where it is, and a moved picture fades from its old place into its new one.
QList<Layer> fadesOnly(const QList<Layer> &layers)
{
    QList<Layer> fades;
    for (const Layer &layer : layers) {
        const Movement still { QPointF(), 1, reducedFade };
        if (layer.kind == Layer::Kind::moving) {
            fades.append({ layer.picture, layer.place + layer.movement.offset.toPoint(), still, Layer::Kind::leaving });
            fades.append({ layer.picture, layer.place, still, Layer::Kind::entering });
        } else {
            fades.append({ layer.picture, layer.place, still, layer.kind });
        }
    }
    return fades;
}

QPixmap backdropWithout(QWidget *parent, const QRect &area, const QList<QWidget *> &leftOut);

class TransitionOverlay : public QWidget {
public:
    TransitionOverlay(QWidget *parent, const QRect &area, const QPixmap &backdrop, QList<Layer> layers, bool reduced)
        : QWidget(parent)
        , m_backdrop(backdrop)
        , m_layers(reduced ? fadesOnly(layers) : std::move(layers))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(area);
        for (Layer &layer : m_layers)
            layer.place -= area.topLeft();
        QVariantAnimation *animation = m_layers.front().movement.timing.animation(this);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toReal();
            if (m_liveBackdrop)
                redrawBackdrop();
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, &TransitionOverlay::finish);
        parent->installEventFilter(this);
        qApp->installEventFilter(this);
        animation->start();
    }

    // Paints what lies beneath as it is on each frame, without target: what moves beneath a
    // notice coming in (the rows of a table on their way) shows moving, not as it was when the
    // notice started. Meant for one widget's small area, which is cheap to draw again.
    void followBackdrop(QWidget *target) { m_liveBackdrop = target; }

    // Keeps the pictures directly above target, even when target is raised later on.
    void followStacking(QWidget *target)
    {
        m_target = target;
        target->installEventFilter(this);
        restack();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ZOrderChange:
            if (watched == m_target && !m_restacking)
                restack();
            break;
        case QEvent::Resize:
            // A new width puts everything in new places: the pictures no longer fit. A page that
            // only grows or shrinks at its foot (content arriving below) keeps the places above.
            if (watched == parentWidget()
                && static_cast<QResizeEvent *>(event)->oldSize().width() != parentWidget()->width())
                finish();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // The user acts on the real widgets: they show at once.
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == window())
                finish();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_backdrop);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Layer &layer : std::as_const(m_layers)) {
            // How far the picture is from its hidden end; a spring may overshoot its place.
            const qreal shown = layer.kind == Layer::Kind::leaving ? 1 - m_progress : m_progress;
            const QRectF place(layer.place, layer.picture.deviceIndependentSize());
            painter.save();
            painter.setOpacity(layer.kind == Layer::Kind::moving ? 1.0 : std::clamp(shown, 0.0, 1.0));
            const qreal scale = layer.movement.scale + (1 - layer.movement.scale) * shown;
            painter.translate(place.center() + layer.movement.offset * (1 - shown));
            painter.scale(scale, scale);
            painter.translate(-place.center());
            painter.drawPixmap(place.topLeft(), layer.picture);
            painter.restore();
        }
    }

private:
    void redrawBackdrop()
    {
        // An opaque child hides what lies beneath it from a rendering of its parent: for the
        // moment of the rendering this one is not opaque, and it does not paint.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        m_backdrop = backdropWithout(parentWidget(), geometry(), { m_liveBackdrop.data(), this });
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }

    void restack()
    {
        m_restacking = true;
        stackUnder(m_target);
        m_target->stackUnder(this);
        m_restacking = false;
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        qApp->removeEventFilter(this);
        hide();
        deleteLater();
    }

    QPixmap m_backdrop;
    QList<Layer> m_layers;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_liveBackdrop;
    qreal m_progress = 0;
    bool m_finished = false;
    bool m_restacking = false;
};

// Ends the transition still playing for key (a widget, or a container's relayout), if any.
void finishFor(QWidget *key)
{
    const auto running = key->property(transitionProperty).value<QPointer<QWidget>>();
    delete running.data();
    key->setProperty(transitionProperty, QVariant());
}

void keyTo(QWidget *key, QWidget *overlay)
{
    key->setProperty(transitionProperty, QVariant::fromValue(QPointer<QWidget>(overlay)));
}

// The rectangle a layer's picture crosses on its way, in its parent's coordinates.
QRect travelOf(const QRect &place, const Movement &movement)
{
    QRectF far(QPointF(), QSizeF(place.size()) * movement.scale);
    far.moveCenter(QRectF(place).center() + movement.offset);
    return place.united(far.toAlignedRect());
}

QRect travelArea(const QWidget *target, const Movement &movement, bool reduced)
{
    const QRect place = target->geometry();
    return (reduced ? place : travelOf(place, movement)).intersected(target->parentWidget()->rect());
}

// Keeps some widgets, with everything inside them, from painting while it is installed.
class PaintMute : public QObject {
public:
    explicit PaintMute(const QList<QWidget *> &muted)
        : m_muted(muted)
    {
        qApp->installEventFilter(this);
    }
    ~PaintMute() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const auto *widget = qobject_cast<QWidget *>(watched);
        return widget && std::any_of(m_muted.begin(), m_muted.end(), [widget](const QWidget *muted) {
            return muted == widget || muted->isAncestorOf(widget);
        });
    }

private:
    QList<QWidget *> m_muted;
};

// What parent shows in area with the given widgets left out, as grab() would picture it.
QPixmap backdropWithout(QWidget *parent, const QRect &area, const QList<QWidget *> &leftOut)
{
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Over a translucent window the background is what lies behind the window, not a colour.
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (!parent->window()->testAttribute(Qt::WA_TranslucentBackground))
        flags |= QWidget::DrawWindowBackground;
    const PaintMute mute(leftOut);
    parent->render(&picture, QPoint(), QRegion(area), flags);
    return picture;
}

bool playsFor(const QWidget *target)
{
    const QWidget *parent = target->parentWidget();
    return transitionsEnabled && parent && parent->isVisible() && !target->geometry().isEmpty();
}

// Pending layouts set the widgets inside container in their final places before their pictures
// are taken: inner layouts first, so that each layout sees its children's final size hints.
void settleLayouts(QWidget *container)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QWidget *> inside = container->findChildren<QWidget *>();
    // Found parents before children: backwards, every child comes before its parent.
    for (auto each = inside.crbegin(); each != inside.crend(); ++each) {
        if (QLayout *layout = (*each)->layout())
            layout->activate();
    }
    if (QLayout *layout = container->layout())
        layout->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QRect placeIn(const QWidget *container, const QWidget *item)
{
    return QRect(item->mapTo(container, QPoint(0, 0)), item->size());
}

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return a.size() == b.size() && a.toImage() == b.toImage();
}

} // namespace

QPixmap Transition::pictureOf(QWidget *target)
{
    const qreal ratio = target->devicePixelRatioF();
    QPixmap picture(target->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    target->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void Transition::setEnabled(bool on)
{
    transitionsEnabled = on;
}

bool Transition::isEnabled()
{
    return transitionsEnabled;
}

QWidget *Transition::play(
    QWidget *parent, const QRect &area, const QPixmap &backdrop, QList<Layer> layers, QWidget *target)
{
    if (layers.isEmpty() || area.isEmpty())
        return nullptr;
    auto *overlay = new TransitionOverlay(parent, area, backdrop, std::move(layers), Theme::reducesMotionFor(parent));
    overlay->show();
    if (target) {
        // Directly above the widget, under whatever lies above it.
        overlay->followStacking(target);
        keyTo(target, overlay);
    } else {
        overlay->raise();
    }
    return overlay;
}

void Transition::show(QWidget *target, const Movement &movement, Backdrop beneath)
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
    QWidget *overlay = play(parent, area, backdrop,
        { Layer { pictureOf(target), target->pos(), movement, Layer::Kind::entering } }, target);
    if (overlay && beneath == Backdrop::live)
        static_cast<TransitionOverlay *>(overlay)->followBackdrop(target);
}

void Transition::hide(QWidget *target, const Movement &movement, Backdrop beneath)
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
    QWidget *overlay = play(
        parent, area, parent->grab(area), { Layer { picture, target->pos(), movement, Layer::Kind::leaving } }, target);
    if (overlay && beneath == Backdrop::live)
        static_cast<TransitionOverlay *>(overlay)->followBackdrop(target);
}

void Transition::swap(QWidget *leaving, QWidget *entering, const Movement &movement)
{
    finishFor(leaving);
    finishFor(entering);
    QWidget *parent = leaving->parentWidget();
    if (!playsFor(leaving) || !leaving->isVisible() || entering->parentWidget() != parent) {
        leaving->hide();
        entering->show();
        return;
    }
    const bool reduced = Theme::reducesMotionFor(parent);
    const QPixmap before = pictureOf(leaving);
    const QPoint from = leaving->pos();
    QRect area = travelArea(leaving, movement, reduced);
    leaving->hide();
    entering->show();
    settleLayouts(parent);
    area |= travelArea(entering, movement, reduced);
    QWidget *overlay = play(parent, area, backdropWithout(parent, area, { entering }),
        { Layer { before, from, movement, Layer::Kind::leaving },
            Layer { pictureOf(entering), entering->pos(), movement, Layer::Kind::entering } },
        entering);
    if (overlay)
        keyTo(leaving, overlay);
}

Transition::Snapshot::Snapshot(QWidget *container, const QList<QWidget *> &items)
    : m_container(container)
{
    if (!transitionsEnabled || !container->isVisible())
        return;
    for (QWidget *item : items) {
        if (item && item->isVisibleTo(container) && !item->size().isEmpty())
            m_items.append({ item, pictureOf(item), placeIn(container, item) });
    }
}

QWidget *Transition::relayout(const Snapshot &before, const QList<QWidget *> &items, const Movement &insertion)
{
    QWidget *container = before.m_container;
    if (!transitionsEnabled || !container || !container->isVisible())
        return nullptr;
    finishFor(container);
    settleLayouts(container);
    const QRect visible = container->visibleRegion().boundingRect();

    QList<Layer> layers;
    QList<QWidget *> drawn;
    QRect area;
    const auto add = [&](Layer layer, const QRect &start, const QRect &end) {
        if (!start.intersects(visible) && !end.intersects(visible))
            return;
        area |= start | end;
        layers.append(std::move(layer));
    };
    QList<QWidget *> matched;
    for (const Snapshot::Item &old : before.m_items) {
        QWidget *item = old.widget;
        const bool stays = item && items.contains(item) && item->isVisibleTo(container) && !item->size().isEmpty();
        if (!stays) {
            add(Layer { old.picture, old.place.topLeft(), insertion, Layer::Kind::leaving }, old.place,
                travelOf(old.place, insertion));
            continue;
        }
        matched.append(item);
        const QRect place = placeIn(container, item);
        const QPixmap now = pictureOf(item);
        const bool sameLook = samePicture(now, old.picture);
        if (place == old.place && sameLook)
            continue; // unchanged: it stays in the backdrop
        drawn.append(item);
        const QPoint way = old.place.topLeft() - place.topLeft();
        const Movement travel { way, 1, insertion.timing };
        if (sameLook) {
            add(Layer { now, place.topLeft(), travel, Layer::Kind::moving }, old.place, place);
        } else {
            add(Layer { old.picture, old.place.topLeft(), { -way, 1, insertion.timing }, Layer::Kind::leaving },
                old.place, place);
            add(Layer { now, place.topLeft(), travel, Layer::Kind::entering }, old.place, place);
        }
    }
    for (QWidget *item : items) {
        if (!item || matched.contains(item) || !item->isVisibleTo(container) || item->size().isEmpty())
            continue;
        const QRect place = placeIn(container, item);
        drawn.append(item);
        add(Layer { pictureOf(item), place.topLeft(), insertion, Layer::Kind::entering }, place,
            travelOf(place, insertion));
    }
    area &= visible;
    if (layers.isEmpty() || area.isEmpty())
        return nullptr;
    QWidget *overlay = play(container, area, backdropWithout(container, area, drawn), std::move(layers), nullptr);
    keyTo(container, overlay);
    return overlay;
}

} // namespace Quorvel
