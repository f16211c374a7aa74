#pragma once

#include "ui/screens/common/MenuTextButton.h"

namespace Quorvel {

// The "…" of a rule row: a menu button of 30 × 30 with an ellipsis in place of text, named for
// screen readers and in its tooltip.
class RuleMenuButton : public MenuTextButton {
    Q_OBJECT

public:
    explicit RuleMenuButton(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(edge, edge); }

    static constexpr int edge = 30;

protected:
    void paintContent(QPainter &painter, const QuorvelPalette &tokens) override;
};

} // namespace Quorvel
