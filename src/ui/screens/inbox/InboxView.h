#pragma once

#include "model/Records.h"
#include "ui/screens/common/KeyedRows.h"
#include "ui/screens/inbox/InboxDateSheet.h"
#include "ui/shell/FeaturePage.h"
#include "ui/shell/ScreenContext.h"

#include <QPointer>
#include <QSet>

class QHBoxLayout;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace Quorvel {

class Clock;
class EmptyState;
class InboxDateSheet;
class InboxEdits;
class InboxRow;
class LibraryState;
class PostponedRow;
class QuorvelButton;
class SectionHeading;
class StatusPill;
class SurfaceCard;
class TokenLabel;

// The inbox: tabs waiting for review, each saved, moved, postponed or closed from its row or
// ticked for doing so together, and the postponed tabs with the time they come back. It follows
// the store in place; the ticks and an open date sheet belong to this visit of the page.
class InboxView : public FeaturePage {
    Q_OBJECT

public:
    explicit InboxView(const ScreenContext &context, QWidget *parent = nullptr);
    ~InboxView() override;

    QList<QUuid> visibleTabIDs() const;
    QList<QUuid> postponedTabIDs() const;
    InboxRow *row(const QUuid &tabID) const;
    PostponedRow *postponedRow(const QUuid &tabID) const;
    const QSet<QUuid> &selection() const { return m_selected; }

    TokenLabel *countLabel() const { return m_count; }
    StatusPill *selectionPill() const { return m_selectionPill; }
    QuorvelButton *saveSelectedButton() const { return m_saveSelected; }
    QuorvelButton *closeSelectedButton() const { return m_closeSelected; }
    QToolButton *postponeSelectedButton() const { return m_postponeSelected; }
    EmptyState *emptyState() const;
    QWidget *postponedSection() const { return m_postponedSection; }
    SectionHeading *postponedHeading() const { return m_postponedHeading; }

    // Opens the date sheet for an inbox tab at tomorrow morning, as "Выбрать дату…" does.
    InboxDateSheet *openDateSheet(const QUuid &tabID);
    InboxDateSheet *dateSheet() const { return m_sheet; }

private:
    void refresh();
    void refreshHeader();
    void toggleSelection(const QUuid &tabID);
    void fillMenu(InboxRow *row);
    std::optional<BrowserTab> inboxTab(const QUuid &tabID) const;
    void clearSelection();
    void presentRow(InboxRow *row, qsizetype index) const;

    LibraryState &m_library;
    InboxEdits &m_inbox;
    Clock &m_clock;
    TokenLabel *m_count;
    QHBoxLayout *m_headerRow;
    StatusPill *m_selectionPill = nullptr;
    qsizetype m_pillCount = -1;
    QuorvelButton *m_saveSelected;
    QuorvelButton *m_closeSelected;
    QToolButton *m_postponeSelected;
    SurfaceCard *m_listCard;
    // The tabs waiting for review as last drawn, which the rows show as they come into view.
    QList<BrowserTab> m_visible;
    WindowedRows<QUuid, InboxRow> *m_rows;
    EmptyState *m_allDone;
    EmptyState *m_nothingNow;
    QWidget *m_postponedSection;
    QVBoxLayout *m_postponedColumn;
    SectionHeading *m_postponedHeading = nullptr;
    qsizetype m_headingCount = -1;
    QVBoxLayout *m_postponedList;
    KeyedRows<QUuid, PostponedRow, QVBoxLayout> m_postponedRows;
    QSet<QUuid> m_selected;
    QPointer<InboxDateSheet> m_sheet;
};

} // namespace Quorvel
