#pragma once

#include "core/StoreParts.h"
#include "model/Records.h"
#include "platform/PowerSourceService.h"
#include "ui/screens/common/DividedRow.h"
#include "ui/screens/common/KeyedRows.h"
#include "ui/shell/FeaturePage.h"

#include <QVBoxLayout>

class QHBoxLayout;

namespace Quorvel {

class CompactTabRow;
class LibraryState;
class MetricCard;
class QuorvelButton;
class StatusPill;
class StoreConnections;
class TabEdits;
class TokenLabel;

// One heavy tab: the compact row, its status, its estimate and the sleep or wake button. It
// follows its tab in place, so the button keeps keyboard focus across publications.
class MemoryTabRow : public DividedRow {
    Q_OBJECT

public:
    explicit MemoryTabRow(TabEdits &tabs, QWidget *parent = nullptr);

    void present(const BrowserTab &tab, const QString &status, bool divider);
    const BrowserTab &tab() const;
    StatusPill *statusPill() const { return m_status; }
    QuorvelButton *button() const { return m_button; }
    QString estimate() const;

private:
    CompactTabRow *m_row;
    StatusPill *m_status;
    TokenLabel *m_estimate;
    QuorvelButton *m_button;
};

// The memory screen: the power source the policy runs on, the active mode's estimated memory,
// sleeping tabs and sleep delay, and its six heaviest tabs with sleep and wake. Figures are the
// estimates stored on the tabs; the power source is read once per draw; there is no timer.
class MemoryView : public FeaturePage {
    Q_OBJECT

public:
    static constexpr int heavyTabLimit = 6;
    static constexpr qint64 restoredSeconds = 300;

    explicit MemoryView(
        const StoreParts &store, QString powerRoot = PowerSourceService::defaultRoot(), QWidget *parent = nullptr);

    QString powerSymbol() const { return m_powerSymbol; }
    QString powerTitle() const;
    StatusPill *connectorPill() const { return m_connectorPill; }
    const QList<MemoryTabRow *> &rows() const { return m_rows.widgets(); }
    QList<MetricCard *> figures() const { return m_figures; }

    // The tabs of a mode by estimate, heaviest first (a missing estimate counts 0, equal ones keep
    // the mode's order), at most six.
    static QList<BrowserTab> heavyTabs(const QList<BrowserTab> &tabs);
    // "Выгружена", "Восстановлена" within 300 seconds of waking, otherwise "Активна".
    static QString memoryStatus(const BrowserTab &tab, const QDateTime &now);

private:
    void redraw();

    LibraryState &m_library;
    StoreConnections &m_connections;
    TabEdits &m_tabs;
    PowerSourceService m_power;
    QHBoxLayout *m_powerRow;
    QWidget *m_powerGlyph = nullptr;
    QString m_powerSymbol;
    TokenLabel *m_powerTitle;
    StatusPill *m_connectorPill = nullptr;
    QList<MetricCard *> m_figures;
    QVBoxLayout *m_rowList;
    KeyedRows<QUuid, MemoryTabRow, QVBoxLayout> m_rows;
};

} // namespace Quorvel
