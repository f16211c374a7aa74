/*
 * Shows one mode's memory use and lets the user put its heaviest tabs to sleep or wake them. The
 * constructor lays out the cards once with placeholder values; redraw then fills them, and runs
 * again in full on each library or connector signal. A redraw reads the power source, the
 * connector status and the active mode, sorts a copy of the mode's tabs and hands the top ones to
 * keyed rows. A row's button changes nothing on screen itself: it calls TabEdits, and the row
 * changes when a redraw presents its tab again.
 */
#include "ui/screens/memory/MemoryView.h"

#include "core/connections/StoreConnections.h"
#include "core/edits/TabEdits.h"
#include "core/library/LibraryState.h"
#include "model/BoundedText.h"
#include "platform/Clock.h"
#include "ui/design/MetricCard.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/CompactTabRow.h"
#include "ui/screens/common/ScreenParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvel {

namespace {

// A tab without an estimate shows a dash, while a stored zero shows "~0 МБ", so unknown and zero
// look different here although they sort as equals.
QString estimateText(const std::optional<qint64> &megabytes)
{
    return megabytes ? QStringLiteral("~") + QString::number(*megabytes) + QStringLiteral(" МБ") : QStringLiteral("—");
}

constexpr int rowHeight = 66;

// Sleeping is tested first, so a tab that was restored once and sleeps again gets the moon.
QString statusSymbol(const BrowserTab &tab)
{
    if (tab.isSleeping)
        return QStringLiteral("moon.zzz");
    return tab.lastRestoredAt ? QStringLiteral("arrow.clockwise.circle") : QStringLiteral("circle.fill");
}

// The pill names the browser the user selected, whichever of the family it is.
QString connectorPillTitle(bool connected, BrowserKind browser)
{
    return (connected ? QStringLiteral("Реальный discard ") : QStringLiteral("Ожидает ")) + displayName(browser);
}

// Takes the finished title because redraw compares it with the current pill's title before
// deciding to build a new one.
StatusPill *makeConnectorPill(bool connected, const QString &title)
{
    return connected ? new StatusPill(title, QStringLiteral("checkmark.circle"), true)
                     : new StatusPill(title, QStringLiteral("exclamationmark.circle"), false);
}

} // namespace

// The row starts with a blank tab and empty texts, and shows nothing useful until present is
// called.
MemoryTabRow::MemoryTabRow(TabEdits &tabs, QWidget *parent)
    : DividedRow(rowHeight, 56, parent)
    , m_row(new CompactTabRow(BrowserTab {}))
    , m_status(new StatusPill(QString(), QString(), true))
    , m_estimate(new TokenLabel(QString(), QuorvelType::mono(13), TokenLabel::Colour::secondary))
    , m_button(new QuorvelButton(QStringLiteral("Усыпить"), QuorvelButton::Kind::secondary))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->addWidget(m_row, 1, Qt::AlignVCenter);
    // Status, estimate and button keep their columns from row to row, whatever each row says.
    auto *statusColumn = new QWidget;
    // The width comes from a temporary pill with the longest of the three statuses, so a change of
    // status never shifts the columns to its right.
    statusColumn->setFixedWidth(
        StatusPill(QStringLiteral("Восстановлена"), QStringLiteral("arrow.clockwise.circle"), true).sizeHint().width());
    auto *statusLayout = new QHBoxLayout(statusColumn);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(m_status, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(statusColumn, 0, Qt::AlignVCenter);
    m_estimate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for five digits. It is a minimum, so a longer figure can still widen the label.
    m_estimate->setMinimumWidth(m_estimate->fontMetrics().horizontalAdvance(QStringLiteral("~00000 МБ")));
    row->addWidget(m_estimate, 0, Qt::AlignVCenter);
    // Both captions are measured, so the button keeps its width when a press turns one into the
    // other.
    m_button->setFixedWidth(
        std::max(QuorvelButton(QStringLiteral("Разбудить"), QuorvelButton::Kind::secondary).sizeHint().width(),
            QuorvelButton(QStringLiteral("Усыпить"), QuorvelButton::Kind::secondary).sizeHint().width()));
    // The button acts on the tab the row shows when it is pressed, by its id.
    TabEdits *target = &tabs;
    // The lambda holds a plain pointer to the TabEdits object, which therefore has to outlive the
    // row.
    connect(m_button, &QAbstractButton::clicked, this, [this, target] { target->toggleSleeping(tab().id); });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

// Sets every part that depends on the tab, because the same row is presented again and again and
// may have shown another state before.
void MemoryTabRow::present(const BrowserTab &tab, const QString &status, bool divider)
{
    m_row->setTab(tab);
    m_status->setTitle(status);
    m_status->setSystemImage(statusSymbol(tab));
    m_status->setPositive(!tab.isSleeping);
    m_estimate->setText(estimateText(tab.estimatedMemoryMB));
    m_button->setText(tab.isSleeping ? QStringLiteral("Разбудить") : QStringLiteral("Усыпить"));
    // The caption is the same on many rows, so the tab's title tells a screen reader which tab the
    // button acts on.
    m_button->setAccessibleDescription(boundedText(tab.title));
    if (divider != isDividerShown()) {
        // The hairline lies below the row's 66 points, as a line between two rows does.
        setContentsMargins(0, 0, 0, divider ? 1 : 0);
        // 66 with no line, 67 with one: the bottom margin takes the extra point and the content
        // keeps its full height.
        setMinimumHeight(rowHeight + (divider ? 1 : 0));
        setDividerShown(divider);
    }
}

// The compact row holds the only copy of the tab, so what is drawn and what the button acts on
// cannot differ.
const BrowserTab &MemoryTabRow::tab() const
{
    return m_row->tab();
}

QString MemoryTabRow::estimate() const
{
    return m_estimate->text();
}

// m_rowList must stay declared before m_rows in the class, since members are initialised in that
// order and m_rows receives the layout's pointer.
MemoryView::MemoryView(const StoreParts &store, QString powerRoot, QWidget *parent)
    : FeaturePage(QStringLiteral("Память"),
        QStringLiteral("Снижение нагрузки с честными приблизительными данными браузера."), parent)
    , m_library(store.library)
    , m_connections(store.connections)
    , m_tabs(store.tabs)
    , m_power(std::move(powerRoot))
    , m_powerRow(new QHBoxLayout)
    , m_powerTitle(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_rowList(new QVBoxLayout)
    , m_rows(m_rowList, [this] { return new MemoryTabRow(m_tabs); })
{
    auto *powerCard = new SurfaceCard(24);
    m_powerRow->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_powerTitle);
    auto *detail
        = new TokenLabel(QStringLiteral("Звук, звонки, загрузки и несохранённые формы защищены автоматически."),
            QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    m_powerRow->addLayout(texts, 1);
    powerCard->contentLayout()->addLayout(m_powerRow);
    contentLayout()->addWidget(powerCard);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    const std::pair<QString, QString> captions[] = {
        { QStringLiteral("Активные, примерно"), QStringLiteral("не системное измерение RAM") },
        { QStringLiteral("Спящие вкладки"), QStringLiteral("восстанавливаются на месте") },
        { QStringLiteral("Политика"), QStringLiteral("до усыпления неактивных вкладок") },
    };
    // The order of the captions is fixed by redraw, which writes to the cards by index: memory,
    // sleeping tabs, delay.
    for (const auto &[eyebrow, detailText] : captions) {
        auto *card = new MetricCard(eyebrow, QStringLiteral("0"), detailText);
        m_figures.append(card);
        figures->addWidget(card, 1);
    }
    contentLayout()->addLayout(figures);

    auto *table = new SurfaceCard(0);
    table->contentLayout()->setSpacing(0);
    auto *header = new TableHeaderRow(52, 0.8);
    header->addColumn(QStringLiteral("САМЫЕ ТЯЖЁЛЫЕ СТРАНИЦЫ"), 0, Qt::AlignLeft);
    header->addColumn(QStringLiteral("ОЦЕНКА"), -1, Qt::AlignRight);
    table->contentLayout()->addWidget(header);
    m_rowList->setSpacing(0);
    table->contentLayout()->addLayout(m_rowList);
    contentLayout()->addWidget(table);

    // Neither signal reports a change of power source, so that shows at the next redraw that one
    // of them causes.
    connect(&m_library, &LibraryState::stateChanged, this, &MemoryView::redraw);
    connect(&m_connections, &StoreConnections::connectorStatusChanged, this, &MemoryView::redraw);
    redraw();
}

QString MemoryView::powerTitle() const
{
    return m_powerTitle->text();
}

// Works on a copy and leaves the mode's own order alone. Estimates of 300, none, 500 and 0 come
// out as 500, 300, none, 0.
QList<BrowserTab> MemoryView::heavyTabs(const QList<BrowserTab> &tabs)
{
    QList<BrowserTab> sorted = tabs;
    std::stable_sort(sorted.begin(), sorted.end(), [](const BrowserTab &a, const BrowserTab &b) {
        return a.estimatedMemoryMB.value_or(0) > b.estimatedMemoryMB.value_or(0);
    });
    // Checked first because resize would also lengthen a shorter list, adding blank tabs.
    if (sorted.size() > heavyTabLimit)
        sorted.resize(heavyTabLimit);
    return sorted;
}

// A tab restored 299 seconds ago is still "Восстановлена", and at 300 it is "Активна". A restore
// time later than now gives a negative difference and also counts as recent.
QString MemoryView::memoryStatus(const BrowserTab &tab, const QDateTime &now)
{
    if (tab.isSleeping)
        return QStringLiteral("Выгружена");
    if (!tab.lastRestoredAt)
        return QStringLiteral("Активна");
    if (tab.lastRestoredAt->secsTo(now) < restoredSeconds)
        return QStringLiteral("Восстановлена");
    return QStringLiteral("Активна");
}

void MemoryView::redraw()
{
    // The power source, read once for this draw.
    const QuorvelPowerSource source = m_power.current();
    // An unknown source shares the plug with mains power; only the title below tells them apart.
    const QString symbol
        = source == QuorvelPowerSource::battery ? QStringLiteral("battery.75percent") : QStringLiteral("powerplug");
    // m_powerSymbol starts empty, so the first draw always builds the glyph.
    if (symbol != m_powerSymbol) {
        m_powerSymbol = symbol;
        auto *glyph = new SymbolGlyph(symbol, 17, &QuorvelPalette::textPrimary);
        if (m_powerGlyph) {
            delete m_powerRow->replaceWidget(m_powerGlyph, glyph); // the old item is ours to free
            // Leaving the layout does not remove the old glyph from its parent widget, so it has
            // to be deleted as well.
            m_powerGlyph->deleteLater();
        } else {
            // The texts are already in the row from the constructor, so index 0 puts the glyph
            // before them.
            m_powerRow->insertWidget(0, glyph, 0, Qt::AlignVCenter);
        }
        m_powerGlyph = glyph;
    }
    switch (source) {
    case QuorvelPowerSource::ac:
        m_powerTitle->setText(QStringLiteral("Питание от сети"));
        break;
    case QuorvelPowerSource::battery:
        m_powerTitle->setText(QStringLiteral("Питание от аккумулятора"));
        break;
    case QuorvelPowerSource::unknown:
        m_powerTitle->setText(QStringLiteral("Источник питания не определён"));
        break;
    }
    const bool connected = m_connections.connectorStatus().extensionConnected;
    const QString connectorTitle = connectorPillTitle(connected, m_library.state().selectedBrowser);
    // The title carries both the connection state and the browser's name, so comparing it catches
    // a change in either, and an unchanged pill is left in place.
    if (!m_connectorPill || connectorTitle != m_connectorPill->title()) {
        StatusPill *pill = makeConnectorPill(connected, connectorTitle);
        if (m_connectorPill) {
            delete m_powerRow->replaceWidget(m_connectorPill, pill); // the old item is ours to free
            m_connectorPill->deleteLater();
        } else {
            m_powerRow->addWidget(pill, 0, Qt::AlignVCenter);
        }
        m_connectorPill = pill;
    }

    const WorkMode &mode = m_library.activeMode();
    const qsizetype sleeping
        = std::count_if(mode.tabs.cbegin(), mode.tabs.cend(), [](const BrowserTab &tab) { return tab.isSleeping; });
    m_figures[0]->setValue(
        QStringLiteral("~") + QString::number(m_library.totalEstimatedMemory()) + QStringLiteral(" МБ"));
    // Counts all the mode's tabs, including those that miss the list of six.
    m_figures[1]->setValue(QString::number(sleeping));
    m_figures[2]->setValue(QString::number(mode.memoryPolicy.sleepAfterMinutes) + QStringLiteral(" мин"));

    // One time for the whole draw, so all rows are judged against the same moment.
    const QDateTime now = m_library.clock().now();
    const QList<BrowserTab> heavy = heavyTabs(mode.tabs);
    // Keys follow the order of heavy, which lets the callback use a row's position as an index
    // into it.
    QList<QUuid> keys;
    for (const BrowserTab &tab : heavy)
        keys.append(tab.id);
    // Rows follow their tabs in place: the button under the keyboard keeps its focus when the
    // store publishes, as the automation pass does every 15 seconds.
    m_rows.sync(keys, [&](MemoryTabRow *row, qsizetype at) {
        // Each row but the last gets a line: of three rows, 0 and 1 have one and 2 does not.
        row->present(heavy[at], memoryStatus(heavy[at], now), at + 1 < heavy.size());
    });
}

} // namespace Quorvel
