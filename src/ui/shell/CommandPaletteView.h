#pragma once

#include "ui/design/ShadowPicture.h"
#include "ui/shell/PaletteCommands.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QLineEdit;
class QListView;

namespace Quorvel {

class AppStore;
class GlobalKeys;
class ModeShortcutRegistration;

// The filtered commands as list rows; the highlighted row is a role, not the view's selection,
// so that the pointer and the keyboard move the same highlight. The rows are positions in the
// whole list, so that a key costs the search and no copies of commands.
class PaletteCommandModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { subtitleRole = Qt::UserRole + 1, iconRole, highlightedRole };

    using QAbstractListModel::QAbstractListModel;

    // The whole list for a new library; the query stays.
    void setCommands(QList<PaletteCommand> commands);
    void setQuery(const QString &query);
    const PaletteCommand &command(int row) const { return m_search.commands()[m_rows[row]]; }
    QList<PaletteCommand> commands() const;
    void setHighlighted(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    PaletteSearch m_search;
    QString m_query;
    QList<qsizetype> m_rows;
    int m_highlighted = 0;
};

class PaletteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 54;
    static constexpr int rowGap = 4;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The modal command palette over the main window: a search field over the list of commands. It
// closes only by lowering the store's palette flag.
class CommandPaletteView : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 580;
    static constexpr int searchRowHeight = 58;
    static constexpr int listMaximumHeight = 360;

    CommandPaletteView(AppStore &store, const GlobalKeys *keys = nullptr,
        const ModeShortcutRegistration *registration = nullptr, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QList<PaletteCommand> filtered() const { return m_model->commands(); }
    int filteredCount() const { return m_model->rowCount(); }
    int selectedIndex() const { return m_selectedIndex; }
    QRect panelGeometry() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void setSelectedIndex(int index, bool reveal);
    void runRow(int row);
    void dismiss();
    void placePanel();

    AppStore &m_store;
    const GlobalKeys *m_keys;
    const ModeShortcutRegistration *m_registration;
    QWidget *m_panel;
    QLineEdit *m_search;
    QListView *m_list;
    PaletteCommandModel *m_model;
    ShadowPicture m_shadow;
    int m_selectedIndex = 0;
};

} // namespace Quorvel
