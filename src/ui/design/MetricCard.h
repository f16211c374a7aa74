#pragma once

#include "ui/design/SurfaceCard.h"

namespace Quorvel {

class AnimatedValue;
class TokenLabel;

// A figure whose changes roll: the old text leaves upwards as the new one comes in from below
// (fades only under reduce motion).
class NumericText : public QWidget {
    Q_OBJECT

public:
    NumericText(const QString &text, const QFont &font, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_text;
    QString m_previous;
    AnimatedValue *m_roll;
    qreal m_progress = 1;
};

// An eyebrow caption, a large figure and a detail line on a card padded 24.
class MetricCard : public SurfaceCard {
    Q_OBJECT

public:
    MetricCard(const QString &eyebrow, const QString &value, const QString &detail, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setDetail(const QString &detail);
    NumericText *valueText() const { return m_value; }

private:
    NumericText *m_value;
    TokenLabel *m_detail;
};

} // namespace Quorvel
