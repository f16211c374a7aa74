#pragma once

#include "model/Records.h"

#include <QWidget>

class QHBoxLayout;

namespace Quorvel {

class ElidedLabel;
class RolePill;
class TabIcon;
class TokenLabel;

// One tab on one line: its logo (with a moon while it sleeps), title and domain, then its role.
// Rows that offer more put a text or controls after the role. setTab() updates the row in place,
// so a list can follow the store without replacing its rows.
class CompactTabRow : public QWidget {
    Q_OBJECT

public:
    explicit CompactTabRow(const BrowserTab &tab, QWidget *parent = nullptr);

    const BrowserTab &tab() const { return m_tab; }
    void setTab(const BrowserTab &tab);

    // A line of secondary text after the role; an empty text hides it.
    void setTrailingText(const QString &text);
    QString trailingText() const;
    // Controls after the role and the text, in the order added; the row takes ownership.
    void addTrailingWidget(QWidget *widget);

    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *domainLabel() const { return m_domain; }
    RolePill *rolePill() const { return m_role; }
    bool showsSleepingBadge() const;

private:
    void refreshAccessibleName();

    BrowserTab m_tab;
    QHBoxLayout *m_row;
    TabIcon *m_icon;
    ElidedLabel *m_title;
    ElidedLabel *m_domain;
    RolePill *m_role;
    TokenLabel *m_trailingText;
};

} // namespace Quorvel
