#pragma once

#include <QMimeData>
#include <QPoint>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace Quorvel {

// The three-line grip of a reorderable row. Only the grip starts a drag; what it carries is the
// row's identifier as plain text, upper case with hyphens, so any row (or another window) that
// takes text can read it.
class DragHandle : public QWidget {
    Q_OBJECT

public:
    DragHandle(const QUuid &id, int width, const QString &help, QWidget *parent = nullptr);

    void setID(const QUuid &id) { m_id = id; }
    QSize sizeHint() const override { return QSize(m_width, 32); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QUuid m_id;
    int m_width;
    QPoint m_pressedAt;
    bool m_pressed = false;
};

// Reads a drop as the rows do: the first text item as an identifier, or nothing.

std::optional<QUuid> droppedIdentifier(const QMimeData *data);

} // namespace Quorvel
