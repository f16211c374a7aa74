/*
 * Builds the sheet around a checkable list of a snapshot's tabs and passes the checked IDs to the
 * mode switcher. The choice lives in the model alone: the confirm button follows it through
 * chosenChanged, and confirm() reads it again before restoring. Return presses that same button,
 * so keyboard and mouse take one path.
 */
#include "ui/screens/history/SnapshotRestoreView.h"

#include "core/switching/ModeSwitcher.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/SheetKeys.h"
#include "ui/screens/history/SnapshotTabList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

// Members are initialised in declaration order, so m_snapshot is already filled when the model
// copies its tabs. The copy leaves m_snapshot whole for snapshot().
SnapshotRestoreView::SnapshotRestoreView(ModeSwitcher &switcher, Snapshot snapshot, QSet<QUuid> chosen, QWidget *parent)
    : QDialog(parent)
    , m_switcher(switcher)
    , m_snapshot(std::move(snapshot))
    , m_model(new SnapshotTabModel(m_snapshot.tabs, std::move(chosen), this))
    , m_list(new QListView)
    , m_cancel(new QuorvelButton(QStringLiteral("Отмена"), QuorvelButton::Kind::secondary))
    , m_confirm(new QuorvelButton(QStringLiteral("Восстановить выбранные"), QuorvelButton::Kind::primary))
{
    setWindowTitle(QStringLiteral("Восстановить часть снимка"));
    setWindowModality(Qt::WindowModal);
    // Closing destroys the sheet, so an outside holder needs a guarded pointer, such as the
    // QPointer in HistoryView.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(fixedSize);

    auto *heading = new TokenLabel(
        QStringLiteral("Восстановить часть снимка"), QuorvelType::sans(28, QFont::Medium), TokenLabel::Colour::primary);
    auto *subtitle
        = new TokenLabel(QStringLiteral("Выбранные вкладки будут добавлены в режим без удаления его текущих вкладок."),
            QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary);
    subtitle->setWordWrap(true);
    auto *header = new QVBoxLayout;
    header->setSpacing(6);
    header->addWidget(heading);
    header->addWidget(subtitle);

    m_list->setModel(m_model);
    m_list->setItemDelegate(new SnapshotTabDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Holds because the delegate's height comes from fonts and constants, not from the tab.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The check marks carry the choice, not the selection. The current row still moves with the
    // arrow keys and is the one Space toggles.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    // Neither the list nor its viewport fills itself, so the background from paintEvent shows
    // between the rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setAccessibleName(QStringLiteral("Вкладки снимка"));
    // Gives Space a row to act on from the start; an empty snapshot has none.
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(22);
    column->addLayout(header);
    column->addWidget(m_list, 1);
    column->addLayout(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QAbstractButton::clicked, this, &SnapshotRestoreView::confirm);
    // The signal reports only later changes, so follow is also called once by hand to set the
    // first state.
    const auto follow = [this] { m_confirm->setEnabled(!m_model->chosen().isEmpty()); };
    connect(m_model, &SnapshotTabModel::chosenChanged, this, follow);
    follow();
    setTabOrder(m_list, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    m_list->setFocus();
}

QSet<QUuid> SnapshotRestoreView::selectedTabIDs() const
{
    return m_model->chosen();
}

void SnapshotRestoreView::confirm()
{
    if (m_model->chosen().isEmpty())
        return;
    // chosen() returns a reference into the model; the copy keeps the set steady during the
    // restore.
    const QSet<QUuid> chosen = m_model->chosen();
    m_switcher.restoreSnapshot(m_snapshot.id, chosen);
    accept();
}

void SnapshotRestoreView::keyPressEvent(QKeyEvent *event)
{
    // Return confirms while something is chosen, unless a push button has the focus; Escape cancels.
    if (SheetKeys::handleReturn(*this, event, [this] {
            if (m_confirm->isEnabled())
                m_confirm->click();
        })) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SnapshotRestoreView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
}

} // namespace Quorvel
