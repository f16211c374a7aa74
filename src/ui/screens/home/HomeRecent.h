#pragma once

#include "model/Records.h"
#include "ui/design/SurfaceCard.h"
#include "ui/screens/common/KeyedRows.h"

class QVBoxLayout;

namespace Quorvel {

class CompactTabRow;
class EmptyState;
class SymbolTile;
class TokenLabel;

// The current session card: the active mode's first four tabs, or its empty state.
class HomeSessionCard : public SurfaceCard {
    Q_OBJECT

public:
    static constexpr qsizetype shownTabs = 4;

    explicit HomeSessionCard(QWidget *parent = nullptr);
    void showTabs(const QList<BrowserTab> &tabs);
    const QList<CompactTabRow *> &rows() const { return m_rows.widgets(); }
    EmptyState *emptyState() const { return m_empty; }

private:
    QVBoxLayout *m_list;
    KeyedRows<QUuid, CompactTabRow, QVBoxLayout> m_rows;
    EmptyState *m_empty;
};

// One recent action: its kind's symbol, title, detail and how long ago it happened.
class RecentActionRow : public QWidget {
    Q_OBJECT

public:
    explicit RecentActionRow(QWidget *parent = nullptr);
    void setEvent(const HistoryEvent &event, const QDateTime &now);
    void refreshTime(const QDateTime &now);
    const HistoryEvent &event() const { return m_event; }
    TokenLabel *timeLabel() const { return m_time; }

private:
    HistoryEvent m_event;
    SymbolTile *m_symbol;
    TokenLabel *m_title;
    TokenLabel *m_detail;
    TokenLabel *m_time;
};

// The recent actions card: the four latest history events, or its empty state.
class HomeRecentCard : public SurfaceCard {
    Q_OBJECT

public:
    static constexpr qsizetype shownEvents = 4;

    explicit HomeRecentCard(QWidget *parent = nullptr);
    void showEvents(const QList<HistoryEvent> &history, const QDateTime &now);
    void refreshTimes(const QDateTime &now);
    const QList<RecentActionRow *> &rows() const { return m_rows.widgets(); }
    EmptyState *emptyState() const { return m_empty; }

private:
    QVBoxLayout *m_list;
    KeyedRows<QUuid, RecentActionRow, QVBoxLayout> m_rows;
    EmptyState *m_empty;
};

} // namespace Quorvel
