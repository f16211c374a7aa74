#pragma once

#include <QWidget>

namespace Quorvel {

class AnimatedValue;

// The skeleton shown until the store has read the library: it imitates the working shell and
// pulses between full and 62 % opacity (static at 62 % under reduce motion).
class LoadingShellView : public QWidget {
    Q_OBJECT

public:
    explicit LoadingShellView(QWidget *parent = nullptr);

    qreal skeletonOpacity() const { return m_opacity; }
    static constexpr qreal dimmedOpacity = 0.62;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void follow();

    AnimatedValue *m_pulse;
    qreal m_opacity = 1;
};

} // namespace Quorvel
