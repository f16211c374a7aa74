#pragma once

#include "ui/screens/automations/AutomationEditorView.h"
#include "ui/shell/FeaturePage.h"

#include <QHash>
#include <QPointer>
#include <QUuid>

namespace Quorvel {

class AppStore;
class AutomationRow;
class QuorvelButton;
class StatusPill;
class SurfaceCard;

// The automation rules in stored order with how many are on, each switched on or off or deleted
// here, and the editor for a new one. Rows follow the store's publications in place, keyed by rule.
class AutomationsView : public FeaturePage {
    Q_OBJECT

public:
    explicit AutomationsView(AppStore &store, QWidget *parent = nullptr);

    const QList<AutomationRow *> &rows() const { return m_rows; }
    StatusPill *activePill() const { return m_pill; }
    QuorvelButton *newRuleButton() const { return m_newRule; }
    SurfaceCard *listCard() const { return m_list; }
    AutomationEditorView *editor() const { return m_editor; }

    void openEditor();

private:
    using RowKey = std::pair<QUuid, int>;

    void reload();
    AutomationRow *makeRow();
    void retire(AutomationRow *row);
    void orderFocus();
    void toggle(AutomationRow *row, const QUuid &ruleID);
    void remove(const QUuid &ruleID);

    AppStore &m_store;
    StatusPill *m_pill;
    QuorvelButton *m_newRule;
    SurfaceCard *m_list;
    QList<AutomationRow *> m_rows;
    QList<RowKey> m_keys;
    QHash<RowKey, AutomationRow *> m_byKey;
    QPointer<AutomationEditorView> m_editor;
};

} // namespace Quorvel
