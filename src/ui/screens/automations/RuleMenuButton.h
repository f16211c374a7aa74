#pragma once

#include <QToolButton>

namespace Quorvel {

// The "…" of a rule row: a borderless 30 × 30 button that drops its menu on click, Space or
// Return, with the tertiary fill while hovered or open and a ring while focused.
class RuleMenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit RuleMenuButton(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(edge, edge); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int edge = 30;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace Quorvel
