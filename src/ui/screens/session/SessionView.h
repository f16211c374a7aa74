#pragma once

#include "model/Enums.h"
#include "model/Records.h"
#include "ui/shell/FeaturePage.h"

#include <QList>
#include <QUuid>

#include <optional>

class QVBoxLayout;
class QWidget;

namespace Quorvel {

class AppStore;
class QuorvelButton;
class SessionTabRow;

// The current session: the active mode's tabs as a table, narrowed by role with the chips, and
// the button that takes the browser's front window into the mode. The role filter is the only
// state of its own.
class SessionView : public FeaturePage {
    Q_OBJECT

public:
    static constexpr int rowsAnimationMs = 280;

    explicit SessionView(AppStore &store, QWidget *parent = nullptr);

    std::optional<TabRole> roleFilter() const { return m_roleFilter; }
    QList<SessionTabRow *> rows() const;
    QuorvelButton *chip(std::optional<TabRole> role) const;
    QuorvelButton *saveWindowButton() const { return m_saveWindow; }

private:
    void setRoleFilter(std::optional<TabRole> role);
    void redraw();
    void animateRows(const QList<QWidget *> &entering);

    AppStore &m_store;
    std::optional<TabRole> m_roleFilter;
    QList<std::pair<std::optional<TabRole>, QuorvelButton *>> m_chips;
    QuorvelButton *m_saveWindow;
    QVBoxLayout *m_rows;
    // The table as last drawn: the tabs it showed, in order, and the row of each.
    QList<BrowserTab> m_drawnTabs;
    QList<QUuid> m_drawnOrder;
    QList<std::pair<QUuid, QString>> m_drawnTargets;
    QList<SessionTabRow *> m_rowWidgets;
    bool m_drawn = false;
};

} // namespace Quorvel
