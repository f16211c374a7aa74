/*
 * Turns a press and pull on the grip into a drag that carries an identifier as text, and reads
 * such text back on a drop. A press only records its position; the move handler starts the drag
 * once the pointer has gone far enough.
 */
#include "ui/screens/modes/DragHandle.h"

#include "model/ModelCodec.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>

namespace Quorvel {

DragHandle::DragHandle(const QUuid &id, int width, const QString &help, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_width(width)
{
    setFixedSize(sizeHint());
    setToolTip(help.toHtmlEscaped());
    setAccessibleName(help);
    setCursor(Qt::OpenHandCursor);
}

void DragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolImages::paint(
        painter, rect(), QStringLiteral("line.3.horizontal"), 13, QFont::Normal, Theme::paletteFor(this).textTertiary);
}

void DragHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressedAt = event->position().toPoint();
    event->accept();
}

void DragHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    // Cleared before exec, which runs until the drop, so one press starts at most one drag.
    m_pressed = false;
    auto *data = new QMimeData;
    data->setText(formatUuid(m_id));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(parentWidget() ? parentWidget()->grab() : grab());
    // The picture is the whole parent row, so the press point is mapped into it to keep the row
    // under the pointer where it was gripped.
    drag->setHotSpot(mapTo(parentWidget() ? parentWidget() : this, m_pressedAt));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

std::optional<QUuid> droppedIdentifier(const QMimeData *data)
{
    if (!data || !data->hasText())
        return std::nullopt;
    // A drop of several items arrives as lines of text; the first one counts.
    QString first = data->text().section(QLatin1Char('\n'), 0, 0);
    // Lines may end in CR LF, and the split at LF leaves the CR behind.
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    return parseUuid(first);
}

} // namespace Quorvel
