/*
 * Lays out the modes screen as a tree of rows beside the overview and policy cards of one selected
 * mode, and turns clicks, drops and key steps into store calls. The library's stateChanged signal
 * leads back to refresh(), which redraws rows, Tab order and cards from the current state, so the
 * button handlers do not redraw anything themselves. The selection and the Tab entry row are held
 * as mode ids and resolved against the present modes when needed. The editor and the delete
 * confirmation open without blocking, and guarded pointers keep each to one at a time.
 */
#include "ui/screens/modes/ModesView.h"

#include "core/edits/ModeEdits.h"
#include "core/library/LibraryExchange.h"
#include "core/library/LibraryState.h"
#include "ui/design/AdaptiveGridLayout.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Transition.h"
#include "ui/screens/modes/ModeEditorView.h"
#include "ui/screens/modes/ModeListRow.h"
#include "ui/screens/modes/ModeOverviewCard.h"
#include "ui/screens/modes/ModePolicyCard.h"
#include "ui/screens/modes/ModeTree.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int listWidth = 270;

// A new selection moves the list's highlight and brings the overview and the policy cards of the
// chosen mode on this spring.
constexpr Movement selectionChange { {}, 1, { 0.38, 0.86 } };

} // namespace

ModesView::ModesView(
    const StoreParts &store, const GlobalKeys *keys, const ModeShortcutRegistration *registration, QWidget *parent)
    : FeaturePage(QStringLiteral("Режимы"),
        QStringLiteral("Каждый режим — полноценный восстанавливаемый контекст браузера."), parent)
    , m_store(store)
    , m_import(new QuorvelButton(QStringLiteral("Импортировать шаблон"), QuorvelButton::Kind::secondary))
    , m_create(new QuorvelButton(QStringLiteral("Создать режим"), QuorvelButton::Kind::secondary))
    , m_rowsLayout(new QVBoxLayout)
    , m_overview(new ModeOverviewCard(store.library, store.modes, store.exchange, store.switcher, keys, registration))
{
    m_import->setSymbol(QStringLiteral("square.and.arrow.down"));
    m_create->setSymbol(QStringLiteral("plus"));
    m_create->setAlignment(Qt::AlignLeft);
    QVBoxLayout *content = contentLayout();
    content->setSpacing(20);
    auto *importRow = new QHBoxLayout;
    importRow->addStretch(1);
    importRow->addWidget(m_import);
    content->addLayout(importRow);

    auto *list = new SurfaceCard(12);
    list->setFixedWidth(listWidth);
    m_rowsLayout->setSpacing(4);
    list->contentLayout()->setSpacing(0);
    list->contentLayout()->addLayout(m_rowsLayout);
    list->contentLayout()->addSpacing(8);
    list->contentLayout()->addWidget(m_create);
    m_create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *right = new QVBoxLayout;
    right->setSpacing(16);
    right->addWidget(m_overview);
    auto *grid = new AdaptiveGridLayout(180, 320, 16);
    // The order is a contract with refresh(), which fills these cards by index: 0 switching, 1
    // memory, 2 focus.
    m_policies = {
        new ModePolicyCard(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Переключение")),
        new ModePolicyCard(QStringLiteral("memorychip"), QStringLiteral("Память")),
        new ModePolicyCard(QStringLiteral("scope"), QStringLiteral("Фокус")),
    };
    for (ModePolicyCard *card : m_policies)
        grid->addWidget(card);
    right->addLayout(grid);
    // The list is often the taller column; the cards on the right keep their own heights.
    right->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(20);
    // Top alignment lets the list card end below its last button instead of stretching to the
    // height of the right column.
    columns->addWidget(list, 0, Qt::AlignTop);
    columns->addLayout(right, 1);
    content->addLayout(columns);

    connect(m_import, &QAbstractButton::clicked, this, [this] { m_store.exchange.importModeTemplate(std::nullopt); });
    connect(m_create, &QAbstractButton::clicked, this, [this] { m_store.modes.add(); });
    connect(m_overview, &ModeOverviewCard::editRequested, this, &ModesView::openEditor);
    connect(m_overview, &ModeOverviewCard::deleteRequested, this, &ModesView::confirmDeletion);
    connect(&m_store.library, &LibraryState::stateChanged, this, &ModesView::refresh);

    // Each visit starts from the active mode.
    m_selectedModeID = m_store.library.activeMode().id;
    // The signal above reports later changes, so the first fill is made by hand. It needs the
    // cards, the overview and the selected id in place, hence its position at the end.
    refresh();
}

// Resolves the stored id anew at each call, with the active mode handed along. The result is a
// reference, so copy whatever must survive an edit of the library, as confirmDeletion() does.
const WorkMode &ModesView::selected() const
{
    return ModeTree::selected(m_store.library.state().modes, m_selectedModeID, m_store.library.activeMode());
}

void ModesView::select(const QUuid &modeID)
{
    // Choosing the mode already shown redraws it without the movement.
    if (modeID == m_selectedModeID) {
        refresh();
        return;
    }
    QList<QWidget *> items { m_overview };
    for (ModePolicyCard *card : m_policies)
        items.append(card);
    for (ModeListRow *row : rows())
        items.append(row);
    // Taken before the id and the contents change, because relayout() moves the items from this
    // snapshot to where refresh() has put them. Rows dropped by refresh() are deleted later, so
    // the pointers in items hold until this method returns.
    const Transition::Snapshot before(widget(), items);
    m_selectedModeID = modeID;
    refresh();
    Transition::relayout(before, items, selectionChange);
}

// Takes the order from the layout, since the hash m_rows has none. The cast skips layout items
// that are not mode rows.
QList<ModeListRow *> ModesView::rows() const
{
    QList<ModeListRow *> ordered;
    for (int index = 0; index < m_rowsLayout->count(); ++index) {
        if (auto *row = qobject_cast<ModeListRow *>(m_rowsLayout->itemAt(index)->widget()))
            ordered.append(row);
    }
    return ordered;
}

// Updates known rows in place, creates rows for new modes and drops those whose mode is gone, then
// fills the right column. It reads the library but does not edit it.
void ModesView::refresh()
{
    const QList<WorkMode> &modes = m_store.library.state().modes;
    const WorkMode &shown = selected();
    const QUuid activeID = m_store.library.activeMode().id;
    // Rows are kept by mode and moved into place, so the focused row stays focused across changes.
    QSet<QUuid> present;
    int index = 0;
    for (const WorkMode &mode : ModeTree::orderedModes(modes)) {
        present.insert(mode.id);
        const ModeListRow::Shown look { mode, ModeTree::modeSubtitle(mode, modes), ModeTree::modeDepth(mode, modes),
            mode.id == shown.id, mode.id == activeID };
        // An id without a row gives a null pointer here, which leads to creation. Signals are
        // connected in that branch alone, so a reused row does not gather duplicate connections.
        ModeListRow *row = m_rows.value(mode.id);
        if (!row) {
            row = new ModeListRow(look);
            m_rows.insert(mode.id, row);
            // The handlers keep a copy of the id because the row outlives the loop's reference to
            // the mode.
            const QUuid id = mode.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { select(id); });
            connect(row, &ModeListRow::rowDropped, this,
                [this](const QUuid &dropped, const QUuid &target) { m_store.modes.move(dropped, target); });
            connect(row, &ModeListRow::moveRequested, this, [this, id](int offset) { moveByKeyboard(id, offset); });
            connect(row, &ModeListRow::focusStepRequested, this, [this, id](int offset) { stepFocus(id, offset); });
            connect(row, &ModeListRow::focusEntered, this, [this, id] {
                m_entryModeID = id;
                placeTabStop();
            });
        } else {
            row->display(look);
        }
        // Positions below index are already settled, so a row moves only when it is out of place.
        // Going from A B C to C A B, C moves from 2 to 0, after which A and B are found at 1 and 2
        // and stay. A new row has position -1 and is therefore inserted.
        if (m_rowsLayout->indexOf(row) != index) {
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(index, row);
        }
        ++index;
    }
    // erase() returns the next entry, so the iterator is advanced by hand only for rows that stay.
    for (auto each = m_rows.begin(); each != m_rows.end();) {
        if (present.contains(each.key())) {
            ++each;
            continue;
        }
        each.value()->hide();
        // Deletion is deferred because refresh() can run inside a row's own clicked signal,
        // through select(). Hiding takes the row off the screen in the meantime.
        each.value()->deleteLater();
        each = m_rows.erase(each);
    }

    // Tabbing reads the page: import, the list (one stop), create, then the overview's actions.
    QWidget *previous = m_import;
    for (ModeListRow *row : rows()) {
        // setTabOrder() puts its second widget right after the first, so each row becomes the
        // anchor for the next. The chain is rebuilt at each refresh because rows may have been
        // added or moved.
        QWidget::setTabOrder(previous, row);
        previous = row;
    }
    QWidget::setTabOrder(previous, m_create);
    QWidget::setTabOrder(m_create, m_overview->activateButton());
    placeTabStop();

    m_overview->display(shown);
    m_policies[0]->display(QStringLiteral("Стратегия: ") + Quorvel::title(shown.strategy),
        QStringLiteral("Основные и глобальные вкладки защищены, сессионные следуют выбранной политике."));
    m_policies[1]->display(
        QStringLiteral("Сон через ") + QString::number(shown.memoryPolicy.sleepAfterMinutes) + QStringLiteral(" мин"),
        shown.memoryPolicy.keepCoreActive ? QStringLiteral("Основные вкладки остаются активными.")
                                          : QStringLiteral("Все неактивные вкладки можно усыплять."));
    m_policies[2]->display(
        QStringLiteral("Заблокировано сайтов: ") + QString::number(shown.focusPolicy.blockedDomains.size()),
        shown.focusPolicy.disableAutoplay ? QStringLiteral("Автовоспроизведение отключено.")
                                          : QStringLiteral("Автовоспроизведение разрешено."));
}

void ModesView::moveByKeyboard(const QUuid &modeID, int offset)
{
    // The menu's own rule: by position in the stored library, not in the tree.
    const QList<WorkMode> &modes = m_store.library.state().modes;
    if (modes.isEmpty())
        return;
    // A step past either end is dropped before it reaches the store: in A B C, neither A with -1
    // nor C with +1 causes a call.
    if ((offset < 0 && modes.front().id == modeID) || (offset > 0 && modes.back().id == modeID))
        return;
    // The cast picks the form of move() that takes an offset; a dropped row uses the one that
    // takes a target id.
    m_store.modes.move(modeID, qsizetype(offset));
}

void ModesView::stepFocus(const QUuid &modeID, int offset)
{
    const QList<ModeListRow *> ordered = rows();
    for (qsizetype index = 0; index < ordered.size(); ++index) {
        if (ordered[index]->modeID() == modeID) {
            const qsizetype next = index + offset;
            // Focus does not wrap. With five rows, +1 from index 4 gives 5, which is out of range,
            // so focus stays. setFocus() also works on rows whose policy is ClickFocus, as the
            // policy governs only Tab and clicks.
            if (next >= 0 && next < ordered.size())
                ordered[next]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// The list is one Tab stop, like every list of the application: Tab enters it at the row focused
// last (the selected one before any), Up and Down move within it, and the next Tab leaves it for
// "Создать режим" and the overview. The other rows still take a click.
void ModesView::placeTabStop()
{
    const QList<ModeListRow *> ordered = rows();
    if (ordered.isEmpty())
        return;
    // The remembered row counts only while its mode still has a row; otherwise the selected mode
    // takes over.
    QUuid entry = m_entryModeID && m_rows.contains(*m_entryModeID) ? *m_entryModeID : selected().id;
    // If the selected mode has no row either, the first row takes the stop, so that Tab can still
    // reach the list.
    if (!m_rows.contains(entry))
        entry = ordered.front()->modeID();
    for (ModeListRow *row : ordered)
        row->setFocusPolicy(row->modeID() == entry ? Qt::StrongFocus : Qt::ClickFocus);
}

void ModesView::openEditor()
{
    if (m_editor)
        return;
    // open() returns at once. Closing deletes the editor, which empties the guarded pointer and
    // lets the next call through.
    auto *editor = new ModeEditorView(m_store, selected(), window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    editor->open();
}

void ModesView::confirmDeletion(const WorkMode &mode)
{
    if (m_confirmation)
        return;
    auto *box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    // Mode names are free text: without this, a name holding tags could be detected as rich text
    // and lose them.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Удалить режим"));
    box->setText(QStringLiteral("Удалить режим «") + mode.name + QStringLiteral("»?"));
    box->setInformativeText(
        QStringLiteral("Вкладки режима исчезнут из библиотеки Quorvel. Действие можно отменить через палитру команд."));
    QPushButton *remove = box->addButton(QStringLiteral("Удалить режим"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Return and Escape both keep the mode: only a deliberate click deletes.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // An auto-default button becomes the default once it has focus, so tabbing to this one would
    // otherwise let Return delete.
    remove->setAutoDefault(false);
    m_confirmation = box;
    // The argument may refer to library state that changes while the box is open, so the handler
    // works on its own copy.
    const WorkMode pending = mode;
    connect(box, &QMessageBox::finished, this, [this, box, remove, pending] {
        if (box->clickedButton() == remove) {
            m_store.modes.remove(pending);
            // The active mode is read after remove(), so the selection follows whichever mode is
            // active by then.
            m_selectedModeID = m_store.library.activeMode().id;
            refresh();
        }
    });
    box->open();
}

} // namespace Quorvel
