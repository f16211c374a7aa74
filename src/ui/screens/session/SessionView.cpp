#include "ui/screens/session/SessionView.h"

#include "core/AppStore.h"
#include "model/RussianText.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Theme.h"
#include "ui/screens/common/ScreenParts.h"
#include "ui/screens/session/SessionTabRow.h"
#include "ui/screens/session/ToolbarFlowLayout.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace Quorvel {

SessionView::SessionView(AppStore &store, QWidget *parent)
    : FeaturePage(QStringLiteral("Текущая сессия"), QString(), parent)
    , m_store(store)
    , m_saveWindow(new QuorvelButton(QString(), QuorvelButton::Kind::secondary))
    , m_rows(new QVBoxLayout)
{
    auto *toolbarArea = new QWidget;
    auto *toolbar = new ToolbarFlowLayout(8, toolbarArea);
    QList<std::optional<TabRole>> choices { std::nullopt };
    for (const TabRole role : allCases<TabRole>())
        choices.append(role);
    for (const std::optional<TabRole> &role : choices) {
        auto *chip = new QuorvelButton(role ? Quorvel::title(*role) : QStringLiteral("Все"),
            role ? QuorvelButton::Kind::secondary : QuorvelButton::Kind::primary);
        connect(chip, &QAbstractButton::clicked, this, [this, role] { setRoleFilter(role); });
        m_chips.append({ role, chip });
        toolbar->addWidget(chip);
    }
    m_saveWindow->setSymbol(QStringLiteral("arrow.clockwise"));
    connect(m_saveWindow, &QAbstractButton::clicked, this, [this] { m_store.captureCurrentBrowserWindow(); });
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
    header->addColumn(QStringLiteral("РОЛЬ"), SessionTabRow::roleWidth, Qt::AlignLeft);
    header->addColumn(QStringLiteral("ПАМЯТЬ"), SessionTabRow::memoryWidth, Qt::AlignLeft);
    header->addColumn(QStringLiteral("ДЕЙСТВИЯ"), SessionTabRow::actionWidth, Qt::AlignRight);
    table->contentLayout()->addWidget(header);
    m_rows->setSpacing(0);
    table->contentLayout()->addLayout(m_rows);
    contentLayout()->addWidget(table);

    connect(&m_store, &AppStore::stateChanged, this, &SessionView::redraw);
    redraw();
}

QList<SessionTabRow *> SessionView::rows() const
{
    return m_rowWidgets;
}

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
    const WorkMode &mode = m_store.activeMode();
    setSubtitle(mode.name + QStringLiteral(" · ") + RussianText::tabs(mode.tabs.size()) + QStringLiteral(" под управлением"));
    for (const auto &[role, button] : std::as_const(m_chips))
        button->setKind(role == m_roleFilter ? QuorvelButton::Kind::primary : QuorvelButton::Kind::secondary);
    m_saveWindow->setText(QStringLiteral("Сохранить окно ") + displayName(m_store.state().selectedBrowser));

    QList<BrowserTab> tabs;
    for (const BrowserTab &tab : mode.tabs) {
        if (!m_roleFilter || tab.role == *m_roleFilter)
            tabs.append(tab);
    }
    // The rows also list the modes of their move menu.
    QList<std::pair<QUuid, QString>> targets;
    for (const WorkMode &each : m_store.state().modes) {
        if (!each.isArchived && each.id != mode.id)
            targets.append({ each.id, each.name });
    }
    if (m_drawn && tabs == m_drawnTabs && targets == m_drawnTargets)
        return;
    m_drawnTargets = targets;
    QList<QUuid> order;
    for (const BrowserTab &tab : tabs)
        order.append(tab.id);

    discardLayoutItems(m_rows);
    m_rowWidgets.clear();
    QList<QWidget *> entering;
    const bool orderChanged = m_drawn && order != m_drawnOrder;
    for (qsizetype index = 0; index < tabs.size(); ++index) {
        auto *row = new SessionTabRow(tabs[index], m_store);
        m_rowWidgets.append(row);
        m_rows->addWidget(row);
        if (orderChanged && !m_drawnOrder.contains(tabs[index].id))
            entering.append(row);
        if (index + 1 < tabs.size())
            m_rows->addWidget(new RowDivider(60));
    }
    if (tabs.isEmpty()) {
        m_rows->addWidget(new EmptyState(QStringLiteral("line.3.horizontal.decrease"),
            QStringLiteral("Нет подходящих вкладок"), QStringLiteral("Выберите другой фильтр роли.")));
    }
    // Rows that stayed keep their place; when the order itself changed, every row comes in.
    if (orderChanged && entering.isEmpty())
        entering = QList<QWidget *>(m_rowWidgets.cbegin(), m_rowWidgets.cend());
    if (orderChanged)
        animateRows(entering);
    m_drawn = true;
    m_drawnTabs = tabs;
    m_drawnOrder = order;
}

void SessionView::animateRows(const QList<QWidget *> &entering)
{
    if (Theme::reducesMotionFor(this))
        return;
    for (QWidget *row : entering) {
        auto *fade = new QGraphicsOpacityEffect(row);
        fade->setOpacity(0);
        row->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", row);
        animation->setDuration(rowsAnimationMs);
        // Critically damped: it settles without passing its end.
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QPropertyAnimation::finished, row, [row] { row->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace Quorvel
