#pragma once

#include "ui/screens/automations/AutomationEditorView.h"
#include "ui/screens/common/KeyedRows.h"
#include "ui/shell/FeaturePage.h"

#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

namespace Quorvel {

class AutomationEngine;
class AutomationRow;
class IdleTime;
class LibraryState;
class QuorvelButton;
class StatusPill;
class SurfaceCard;

// The automation rules in stored order with how many are on, each switched on or off or deleted
// here, and the editor for a new one. Rows follow the store's publications in place, keyed by rule.
class AutomationsView : public FeaturePage {
    Q_OBJECT

public:
    // idleTime tells the editor whether idle rules can run in this session (left out: they can).
    AutomationsView(LibraryState &library, AutomationEngine &automations, const IdleTime *idleTime = nullptr,
        QWidget *parent = nullptr);

    const QList<AutomationRow *> &rows() const { return m_rows.widgets(); }
    StatusPill *activePill() const { return m_pill; }
    QuorvelButton *newRuleButton() const { return m_newRule; }
    SurfaceCard *listCard() const { return m_list; }
    AutomationEditorView *editor() const { return m_editor; }

    void openEditor();

private:
    void reload();
    AutomationRow *makeRow();
    void toggle(AutomationRow *row, const QUuid &ruleID);
    void remove(const QUuid &ruleID);

    LibraryState &m_library;
    AutomationEngine &m_automations;
    const IdleTime *m_idleTime;
    StatusPill *m_pill;
    QuorvelButton *m_newRule;
    SurfaceCard *m_list;
    KeyedRows<QUuid, AutomationRow, QVBoxLayout> m_rows;
    QPointer<AutomationEditorView> m_editor;
};

} // namespace Quorvel
