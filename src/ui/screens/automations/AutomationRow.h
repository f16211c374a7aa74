#pragma once

#include "model/Records.h"

#include <QWidget>

class QHBoxLayout;
class QMenu;

namespace Quorvel {

class QuorvelSwitch;
class RuleMenuButton;
class StatusPill;
class SymbolTile;
class TokenLabel;

// One automation rule: its trigger's tile, title and detail as stored, "Сначала спрашивает" when
// it asks first, its switch and its "…" menu. Updated in place; only the user's clicks reach the
// store, through the signals.
class AutomationRow : public QWidget {
    Q_OBJECT

public:
    explicit AutomationRow(QWidget *parent = nullptr);

    // Changes only what differs from what the row shows; the switch is set without a signal.
    void present(const AutomationRule &rule, bool divider);

    const AutomationRule &rule() const { return m_rule; }
    bool hasDivider() const { return m_divider; }
    SymbolTile *tile() const { return m_tile; }
    TokenLabel *titleLabel() const { return m_title; }
    TokenLabel *detailLabel() const { return m_detail; }
    StatusPill *approvalPill() const { return m_approval; }
    QuorvelSwitch *enabledSwitch() const { return m_switch; }
    RuleMenuButton *menuButton() const { return m_more; }
    QMenu *menu() const { return m_menu; }
    bool isMenuOpen() const;
    QList<QWidget *> focusChain() const;

Q_SIGNALS:
    void toggleRequested(const QUuid &ruleID);
    void deleteRequested(const QUuid &ruleID);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyDensity();
    int textInset() const;

    AutomationRule m_rule;
    bool m_presented = false;
    bool m_divider = false;
    QHBoxLayout *m_layout;
    SymbolTile *m_tile;
    TokenLabel *m_title;
    TokenLabel *m_detail;
    StatusPill *m_approval;
    QuorvelSwitch *m_switch;
    RuleMenuButton *m_more;
    QMenu *m_menu;
    // The rule the open menu was opened for.
    QUuid m_menuRuleID;
};

} // namespace Quorvel
