/*
 * Builds the session page and keeps it in step with the library. The constructor lays out a
 * toolbar of role chips with the save button at its end, and below it a card with the column
 * headings, the table and the empty state. Both sources of change, the library's stateChanged
 * signal and a click on a chip, end in redraw, which reads the active mode afresh, filters its
 * tabs and hands the result to the table. Nothing is patched in between, so a new piece of
 * displayed state belongs in redraw.
 */
#include "ui/screens/session/SessionView.h"

#include "core/library/LibraryState.h"
#include "core/switching/ModeSwitcher.h"
#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Theme.h"
#include "ui/screens/common/ScreenParts.h"
#include "ui/screens/session/SessionTabRow.h"
#include "ui/screens/session/SessionTable.h"
#include "ui/screens/session/ToolbarFlowLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

SessionView::SessionView(const StoreParts &store, QWidget *parent)
    : FeaturePage(QStringLiteral("Текущая сессия"), QString(), parent)
    , m_library(store.library)
    , m_switcher(store.switcher)
    , m_saveWindow(new QuorvelButton(QString(), QuorvelButton::Kind::secondary))
    , m_table(new SessionTable(store))
    , m_empty(new EmptyState(QStringLiteral("line.3.horizontal.decrease"), QStringLiteral("Нет подходящих вкладок"),
          QStringLiteral("Выберите другой фильтр роли.")))
{
    auto *toolbarArea = new QWidget;
    auto *toolbar = new ToolbarFlowLayout(8, toolbarArea);
    // The empty optional stands for no filter and comes first, so the chip for all tabs leads the
    // row.
    QList<std::optional<TabRole>> choices { std::nullopt };
    for (const TabRole role : allCases<TabRole>())
        choices.append(role);
    for (const std::optional<TabRole> &role : choices) {
        auto *chip = new QuorvelButton(role ? Quorvel::title(*role) : QStringLiteral("Все"),
            role ? QuorvelButton::Kind::secondary : QuorvelButton::Kind::primary);
        // The role is captured by value: the loop's reference is gone by the time a chip is
        // clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, role] { setRoleFilter(role); });
        m_chips.append({ role, chip });
        toolbar->addWidget(chip);
    }
    m_saveWindow->setSymbol(QStringLiteral("arrow.clockwise"));
    connect(m_saveWindow, &QAbstractButton::clicked, this, [this] { m_switcher.captureCurrentBrowserWindow(); });
    // The button and the pill share one widget, so the flow layout moves them to a new line
    // together.
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(8);
    trailingRow->addWidget(m_saveWindow);
    trailingRow->addWidget(new StatusPill(QStringLiteral("Безопасные изменения"), QStringLiteral("lock.shield"), true),
        0, Qt::AlignVCenter);
    toolbar->addTrailingWidget(trailing);
    contentLayout()->addWidget(toolbarArea);

    auto *table = new SurfaceCard(0);
    table->contentLayout()->setSpacing(0);
    auto *header = new TableHeaderRow(42, 0.7);
    header->addColumn(QStringLiteral("ВКЛАДКА"), 0, Qt::AlignLeft);
    // This width and the two below are the row's own constants, which keeps the headings over
    // their cells.
    header->addColumn(QStringLiteral("РОЛЬ"), SessionTabRow::roleWidth, Qt::AlignLeft);
    header->addColumn(QStringLiteral("ПАМЯТЬ"), SessionTabRow::memoryWidth, Qt::AlignLeft);
    header->addColumn(QStringLiteral("ДЕЙСТВИЯ"), SessionTabRow::actionWidth, Qt::AlignRight);
    table->contentLayout()->addWidget(header);
    table->contentLayout()->addWidget(m_table);
    table->contentLayout()->addWidget(m_empty);
    contentLayout()->addWidget(table);

    connect(&m_library, &LibraryState::stateChanged, this, &SessionView::redraw);
    // Fills the page once by hand, since the signal only reports later changes.
    redraw();
}

QList<QUuid> SessionView::tabIDs() const
{
    return m_drawnOrder;
}

QList<SessionTabRow *> SessionView::rows() const
{
    return m_table->rows();
}

// Two empty optionals compare equal, so an empty role finds the chip for all tabs. A role without
// a chip gives null.
QuorvelButton *SessionView::chip(std::optional<TabRole> role) const
{
    for (const auto &[chipRole, button] : m_chips) {
        if (chipRole == role)
            return button;
    }
    return nullptr;
}

void SessionView::setRoleFilter(std::optional<TabRole> role)
{
    m_roleFilter = role;
    redraw();
}

void SessionView::redraw()
{
    const WorkMode &mode = m_library.activeMode();
    // Counts all tabs of the mode, not the filtered ones: with 12 tabs of which 3 match the
    // filter, it still says 12.
    setSubtitle(boundedText(mode.name) + QStringLiteral(" · ") + RussianText::tabs(mode.tabs.size())
        + QStringLiteral(" под управлением"));
    for (const auto &[role, button] : std::as_const(m_chips))
        button->setKind(role == m_roleFilter ? QuorvelButton::Kind::primary : QuorvelButton::Kind::secondary);
    m_saveWindow->setText(QStringLiteral("Сохранить окно ") + displayName(m_library.state().selectedBrowser));

    QList<BrowserTab> tabs;
    QList<QUuid> order;
    for (const BrowserTab &tab : mode.tabs) {
        // The role is compared only when a filter is set; without one each tab passes.
        if (!m_roleFilter || tab.role == *m_roleFilter) {
            tabs.append(tab);
            order.append(tab.id);
        }
    }
    // Rows follow their tabs by id and change only where their tab did; menus are made when they
    // open, so the list of modes costs nothing until then. A change of the order moves the rows.
    m_table->setTabs(tabs);
    // Shows both when the filter matches nothing and when the mode has no tabs.
    m_empty->setVisible(tabs.isEmpty());
    m_drawnOrder = order;
}

} // namespace Quorvel
