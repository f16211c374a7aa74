#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace Quorvel {

// The aurora's five colours.
namespace QuorvelAuroraToken {
QColor lavender();
QColor blue();
QColor mist();
QColor violet();
QColor periwinkle();
} // namespace QuorvelAuroraToken

// The blue-violet gradient: a diagonal wash under two soft glows, drawn at intensity (clamped to
// 0…1). Decoration only. Redrawn only when its size or intensity changes.
class QuorvelAuroraGradient : public QWidget {
    Q_OBJECT

public:
    explicit QuorvelAuroraGradient(qreal intensity, QWidget *parent = nullptr);

    void setIntensity(qreal intensity);
    static void paint(QPainter &painter, const QRectF &rect, qreal intensity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_intensity;
};

// A card on the aurora: like SurfaceCard, but its content draws with the aurora palette
// (translucent white fills, near-black text) in either appearance.
class AuroraSurfaceCard : public QWidget {
    Q_OBJECT

public:
    explicit AuroraSurfaceCard(qreal padding, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    qreal effectivePadding() const;

    static constexpr qreal cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal m_padding;
    QVBoxLayout *m_layout;
};

} // namespace Quorvel
