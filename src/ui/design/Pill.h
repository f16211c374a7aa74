#pragma once

#include <QMargins>
#include <QWidget>

namespace Quorvel {

struct QuorvelPalette;

// The shared body of the status, browser and role pills: a capsule with something small before a
// line of sans 12 text.
class Pill : public QWidget {
    Q_OBJECT

public:
    enum class Fill { positive, neutral };

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    struct Look {
        QMarginsF padding;
        qreal spacing = 0;
        bool outlined = true;
        bool inheritedColour = false;
    };

    Pill(const QString &title, const Look &look, QWidget *parent);

    void setFill(Fill fill);
    virtual QSizeF leadingSize() const = 0;
    virtual void paintLeading(QPainter &painter, const QRectF &box, const QColor &ink) const = 0;

    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_title;
    Look m_look;
    Fill m_fill = Fill::neutral;
};

} // namespace Quorvel
