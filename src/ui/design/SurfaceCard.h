#pragma once

#include <QWidget>

class QVBoxLayout;

namespace Quorvel {

// A card: its content padded by padding × the density factor on the card fill, 14-pixel
// continuous corners, a 1-pixel outline. Put content into contentLayout().
class SurfaceCard : public QWidget {
    Q_OBJECT

public:
    explicit SurfaceCard(qreal padding, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    qreal padding() const { return m_padding; }
    // The padding in force, density applied.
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
