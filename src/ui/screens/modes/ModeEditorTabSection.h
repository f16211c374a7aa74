#pragma once

#include "ui/screens/common/KeyedRows.h"

#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

class QLineEdit;
class QMenu;

namespace Quorvel {

class EmptyState;
class ModeEditorModel;
class ModeEditorTabRow;
class QuorvelButton;
class SurfaceCard;
class TokenLabel;

// The bottom of the mode editor: the draft's tabs in the order the browser will get them, with
// bulk actions on the ticked ones, cleaning, and a field to add a tab by its address.
class ModeEditorTabSection : public QWidget {
    Q_OBJECT

public:
    explicit ModeEditorTabSection(ModeEditorModel &model, QWidget *parent = nullptr);

    QList<ModeEditorTabRow *> rows() const;
    ModeEditorTabRow *row(const QUuid &tabID) const { return m_rows.widget(tabID); }
    TokenLabel *countLabel() const { return m_count; }
    QuorvelButton *selectAllButton() const { return m_selectAll; }
    QuorvelButton *cleanButton() const { return m_clean; }
    QWidget *selectionBar() const { return m_selectionBar; }
    // The rule before the group field.
    QWidget *selectionRule() const { return m_rule; }
    QLineEdit *groupField() const { return m_groupField; }
    QuorvelButton *applyGroupButton() const { return m_applyGroup; }
    QuorvelButton *roleButton() const { return m_roleButton; }
    QMenu *roleMenu() const { return m_roleMenu; }
    QuorvelButton *deleteSelectedButton() const { return m_deleteSelected; }
    EmptyState *emptyState() const { return m_empty; }
    QLineEdit *addField() const { return m_addField; }
    QuorvelButton *addButton() const { return m_addButton; }

Q_SIGNALS:
    // A tab came in from the address field (its button or Return); the field has the focus again.
    void tabAdded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void addFromField();

    ModeEditorModel &m_model;
    TokenLabel *m_count;
    QuorvelButton *m_selectAll;
    QuorvelButton *m_clean;
    QWidget *m_selectionBar;
    QWidget *m_rule = nullptr;
    QLineEdit *m_groupField;
    QuorvelButton *m_applyGroup;
    QuorvelButton *m_roleButton;
    QMenu *m_roleMenu;
    QuorvelButton *m_deleteSelected;
    SurfaceCard *m_list;
    QVBoxLayout *m_rowsLayout;
    EmptyState *m_empty;
    KeyedRows<QUuid, ModeEditorTabRow, QVBoxLayout> m_rows;
    QLineEdit *m_addField;
    QuorvelButton *m_addButton;
};

} // namespace Quorvel
