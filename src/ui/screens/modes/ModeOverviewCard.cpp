/*
 * Builds the card's widgets once and refills them in place for each mode. The constructor lays
 * everything out and wires the actions, and display() stores a copy of the mode and brings the
 * texts, enabled states and tab rows in line with it. The store calls read m_mode when they fire,
 * so they act on whichever mode was displayed last. showShortcut() has a second way in: it also
 * runs when the keys or the registration signal a change. The active mode and the mode's place in
 * the list are read only in display(), so it has to run again after the library changes.
 */
#include "ui/screens/modes/ModeOverviewCard.h"

#include "core/edits/ModeEdits.h"
#include "core/library/LibraryExchange.h"
#include "core/library/LibraryState.h"
#include "core/services/ModeShortcutRegistration.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/GlobalKeys.h"
#include "ui/SessionLimits.h"
#include "ui/design/ButtonFlowLayout.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/IconButton.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/WrappingRowLayout.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/CompactTabRow.h"
#include "ui/screens/modes/ModeSymbolView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// An upper limit: a mode with nine tabs gets four rows, one with two gets two.
constexpr int shownTabs = 4;

class Rule : public QWidget {
public:
    Rule() { setFixedHeight(1); }

protected:
    // The temporary painter lives to the end of the statement, so painting is over before the
    // handler returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::paletteFor(this).borderPrimary); }
};

// The shortcut in the monospaced face on a tertiary badge.
class ShortcutBadge : public TokenLabel {
public:
    ShortcutBadge()
        : TokenLabel(QString(), QuorvelType::mono(13), TokenLabel::Colour::primary)
    {
        // Keeps the text off the badge's edge; the fill below covers rect(), margins included.
        setContentsMargins(8, 8, 8, 8);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // Qt allows one active painter per widget, so the inner scope destroys this one before
            // the base class paints the text over the fill.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(ContinuousShape::roundedRect(rect(), 7), Theme::paletteFor(this).backgroundTertiary);
        }
        TokenLabel::paintEvent(event);
    }
};

} // namespace

// The four references are kept, not copied, so their objects must outlive the card; keys and
// registration may be null. Most children are created without a parent and get one when their
// layout joins the card's. The menu sits in no layout and is therefore given its parent here.
ModeOverviewCard::ModeOverviewCard(LibraryState &library, ModeEdits &modes, LibraryExchange &exchange,
    ModeSwitcher &switcher, const GlobalKeys *keys, const ModeShortcutRegistration *registration, QWidget *parent)
    : SurfaceCard(28, parent)
    , m_library(library)
    , m_modes(modes)
    , m_exchange(exchange)
    , m_switcher(switcher)
    , m_keys(keys)
    , m_registration(registration)
    , m_tile(new ModeSymbolView(QString(), { QSize(48, 48), 22, QFont::Medium, &QuorvelPalette::textInverse, true }))
    , m_name(new TokenLabel(QString(), QuorvelType::sans(28, QFont::Medium), TokenLabel::Colour::primary))
    , m_goal(new TokenLabel(QString(), QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary))
    , m_shortcut(new ShortcutBadge)
    , m_activate(new QuorvelButton(QStringLiteral("Сделать активным"), QuorvelButton::Kind::primary))
    , m_duplicate(new QuorvelButton(QStringLiteral("Дублировать"), QuorvelButton::Kind::secondary))
    , m_edit(new QuorvelButton(QStringLiteral("Настроить…"), QuorvelButton::Kind::secondary))
    , m_menuButton(new IconButton(QStringLiteral("ellipsis"), QStringLiteral("Другие действия")))
    , m_menu(new QMenu(this))
    , m_tabs(new QVBoxLayout)
    , m_empty(new EmptyState(QStringLiteral("rectangle.stack.badge.plus"), QStringLiteral("Нет сохранённых вкладок"),
          QStringLiteral("Подключите расширение и сохраните вкладки браузера.")))
{
    QVBoxLayout *column = contentLayout();
    column->setSpacing(24);

    m_name->setWordWrap(true);
    m_goal->setWordWrap(true);
    auto *identity = new QWidget;
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(14);
    identityRow->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(m_name);
    titles->addWidget(m_goal);
    // The stretch gives the titles all the width the tile leaves, and a long name or goal wraps
    // inside it.
    identityRow->addLayout(titles, 1);
    // In a narrow window the shortcut goes below the name rather than squeezing it.
    auto *header = new WrappingRowLayout(14);
    header->setLeadingWidget(identity);
    header->addTrailingWidget(m_shortcut);
    column->addLayout(header);

    // The actions go on to a second line where the card is narrow.
    auto *actions = new ButtonFlowLayout(10);
    actions->addWidget(m_activate);
    actions->addWidget(m_duplicate);
    actions->addWidget(m_edit);
    actions->addWidget(m_menuButton);
    column->addLayout(actions);
    column->addWidget(new Rule);
    m_tabs->setSpacing(12);
    column->addLayout(m_tabs);
    column->addWidget(m_empty);

    m_moveUp = m_menu->addAction(QStringLiteral("Поднять выше"));
    m_moveDown = m_menu->addAction(QStringLiteral("Опустить ниже"));
    // Shown beside the entries; the keys themselves work on the focused row of the list.
    m_moveUp->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    m_moveDown->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    // The default context would make Alt+Up and Alt+Down live across the whole window and set them
    // against the row's own key handling.
    m_moveUp->setShortcutContext(Qt::WidgetShortcut);
    m_moveDown->setShortcutContext(Qt::WidgetShortcut);
    m_menu->addSeparator();
    m_archive = m_menu->addAction(QStringLiteral("Архивировать"));
    m_export = m_menu->addAction(QStringLiteral("Экспортировать шаблон…"));
    m_menu->addSeparator();
    m_delete = m_menu->addAction(QStringLiteral("Удалить режим…"));

    // The lambdas capture this and not a mode, so the connections are made once and still follow
    // every display().
    connect(m_activate, &QAbstractButton::clicked, this, [this] { m_switcher.switchTo(m_mode.id); });
    connect(m_duplicate, &QAbstractButton::clicked, this, [this] { m_modes.duplicate(m_mode); });
    connect(m_edit, &QAbstractButton::clicked, this, &ModeOverviewCard::editRequested);
    // popup() returns at once instead of waiting for a choice. The menu opens 4 pixels below the
    // button, aligned with its left edge.
    connect(m_menuButton, &QAbstractButton::clicked, this,
        [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height() + 4))); });
    // Negative moves up, positive moves down; display() disables the entry at the matching end of
    // the list.
    connect(m_moveUp, &QAction::triggered, this, [this] { m_modes.move(m_mode.id, qsizetype(-1)); });
    connect(m_moveDown, &QAction::triggered, this, [this] { m_modes.move(m_mode.id, qsizetype(1)); });
    connect(m_archive, &QAction::triggered, this, [this] { m_modes.toggleArchive(m_mode); });
    connect(m_export, &QAction::triggered, this, [this] { m_exchange.exportModeTemplate(m_mode); });
    connect(m_delete, &QAction::triggered, this, [this] { emit deleteRequested(m_mode); });
    // The keys' availability and the desktop's entries change while the card is up.
    if (m_keys)
        connect(m_keys, &GlobalKeys::availabilityChanged, this, &ModeOverviewCard::showShortcut);
    // Each source is tested before connecting, because QObject::connect fails with a warning on a
    // null sender.
    if (m_registration)
        connect(m_registration, &ModeShortcutRegistration::registeredChanged, this, &ModeOverviewCard::showShortcut);
}

// Takes the mode from m_mode, so the change signals can call it without knowing which mode is
// shown. An empty result hides the badge instead of leaving a blank one.
void ModeOverviewCard::showShortcut()
{
    const QString shown = SessionLimits::workingShortcut(m_mode, m_keys, m_registration);
    m_shortcut->setText(shown);
    m_shortcut->setVisible(!shown.isEmpty());
}

void ModeOverviewCard::display(const WorkMode &mode)
{
    // Comes first because showShortcut() below reads m_mode, not the parameter.
    m_mode = mode;
    m_tile->setName(mode.symbol);
    m_name->setText(mode.name);
    m_goal->setText(mode.sessionGoal);
    // A box layout skips hidden widgets, so a mode without a goal leaves no gap under its name.
    m_goal->setVisible(!mode.sessionGoal.isEmpty());
    showShortcut();

    const QList<WorkMode> &modes = m_library.state().modes;
    // Compared by id, so the answer holds even if the record passed in differs from the library's
    // in other fields.
    const bool isActive = mode.id == m_library.activeMode().id;
    m_activate->setEnabled(!isActive);
    // front() and back() are undefined on an empty list, hence the check before each. With modes
    // A, B and C, showing A disables only "up" and showing C only "down"; a sole mode disables
    // both.
    m_moveUp->setEnabled(modes.isEmpty() || modes.front().id != mode.id);
    m_moveDown->setEnabled(modes.isEmpty() || modes.back().id != mode.id);
    // The label names what the next click will do, since one entry serves both directions.
    m_archive->setText(mode.isArchived ? QStringLiteral("Вернуть из архива") : QStringLiteral("Архивировать"));
    // The active mode cannot be deleted from here; another has to be made active first.
    m_delete->setEnabled(!isActive);

    // The first four tabs, kept by position and updated in place.
    const qsizetype count = std::min<qsizetype>(mode.tabs.size(), shownTabs);
    // Going from four tabs to two deletes the last two rows. Deleting a widget also removes it
    // from its layout, so the list and the layout stay in step.
    while (m_tabRows.size() > count)
        delete m_tabRows.takeLast();
    // With two rows present and four tabs to show, rows 0 and 1 are given new tabs and rows 2 and
    // 3 are created. New rows are appended to both the list and the layout, which keeps an index
    // pointing at the same position in each.
    for (qsizetype index = 0; index < count; ++index) {
        if (index < m_tabRows.size()) {
            m_tabRows[index]->setTab(mode.tabs[index]);
        } else {
            auto *row = new CompactTabRow(mode.tabs[index]);
            m_tabRows.append(row);
            m_tabs->addWidget(row);
        }
    }
    // No tabs also means no rows, so either the rows or the empty state is shown, not both.
    m_empty->setVisible(mode.tabs.isEmpty());
}

} // namespace Quorvel
