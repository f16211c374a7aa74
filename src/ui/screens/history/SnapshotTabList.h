#pragma once

#include "model/Records.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStyledItemDelegate>

#include <array>

namespace Quorvel {

class RolePill;

// The tabs of one snapshot, each checkable: the restore sheet's choice. Rows are painted by
// SnapshotTabDelegate as they scroll into view.
class SnapshotTabModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { urlRole = Qt::UserRole + 1, tabRole };

    SnapshotTabModel(QList<BrowserTab> tabs, QSet<QUuid> chosen, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QSet<QUuid> &chosen() const { return m_chosen; }
    const BrowserTab &tab(int row) const { return m_tabs.at(row); }
    void toggle(int row);

Q_SIGNALS:
    void chosenChanged();

private:
    QList<BrowserTab> m_tabs;
    QSet<QUuid> m_chosen;
};

// One tab as a rounded row: its check, brand icon, one-line title and address, and role pill.
// A click anywhere on the row, or Space, toggles it.
class SnapshotTabDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The role pills are drawn from hidden pill widgets of owner, so they match the real ones.
    explicit SnapshotTabDelegate(QWidget *owner);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int rowSpacing = 8;
    static constexpr int rowPadding = 12;
    static constexpr int iconContainer = 30;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    QWidget *m_owner;
    std::array<RolePill *, 5> m_pills {};
};

} // namespace Quorvel
