/*
 * Edits one draft in memory and announces each kind of change by its own signal, on which the
 * views read the draft again. The ticked tabs are kept apart from the list as a set of ids, so
 * operations that drop tabs emit tabsChanged and then bring the set back in line through
 * setSelection. Bulk operations work on the ticked tabs, row operations find their tab by id and
 * do nothing when it is gone. save() hands the whole draft over.
 */
#include "ui/screens/modes/ModeEditorModel.h"

#include "core/StoreParts.h"
#include "core/edits/ModeEdits.h"
#include "core/library/LibraryExchange.h"
#include "model/ModelCodec.h"
#include "model/URLNormalizationService.h"
#include "platform/Clock.h"
#include "storage/CustomIconStore.h"
#include "storage/FilePanelService.h"
#include "ui/screens/modes/ModeDraftRules.h"

namespace Quorvel {

ModeEditorModel::ModeEditorModel(ModeEdits &modes, LibraryExchange &exchange, ScreenNotices &notices,
    const Clock &clock, WorkMode draft, QObject *parent)
    : QObject(parent)
    , m_modes(modes)
    , m_exchange(exchange)
    , m_notices(notices)
    , m_clock(clock)
    , m_draft(std::move(draft))
{
}

void ModeEditorModel::editDraft(const std::function<void(WorkMode &)> &edit)
{
    edit(m_draft);
    // Emitted after every edit, even one that left the draft as it was.
    emit draftChanged();
}

void ModeEditorModel::setNewTabURL(const QString &text)
{
    // Ends the round trip with the field: addTab empties the text, the signal empties the field,
    // and the field's textChanged calls back here with the same empty text.
    if (text == m_newTabURL)
        return;
    m_newTabURL = text;
    emit newTabURLChanged();
}

bool ModeEditorModel::canAddTab() const
{
    return ModeDraftRules::validatedURL(m_newTabURL).has_value();
}

// The pointer leads into m_draft.tabs and holds only until the list is changed or replaced; use it
// at once.
BrowserTab *ModeEditorModel::findTab(const QUuid &tabID)
{
    for (BrowserTab &tab : m_draft.tabs) {
        if (tab.id == tabID)
            return &tab;
    }
    return nullptr;
}

void ModeEditorModel::setSelection(QSet<QUuid> selection)
{
    if (selection == m_selected)
        return;
    m_selected = std::move(selection);
    emit selectionChanged();
}

void ModeEditorModel::toggleSelection(const QUuid &tabID)
{
    // Works on a copy, because setSelection compares with m_selected: changed in place, the two
    // would be equal and no signal would go out.
    QSet<QUuid> selection = m_selected;
    if (!selection.remove(tabID))
        selection.insert(tabID);
    setSelection(std::move(selection));
}

void ModeEditorModel::selectAll()
{
    QSet<QUuid> selection;
    for (const BrowserTab &tab : m_draft.tabs)
        selection.insert(tab.id);
    setSelection(std::move(selection));
}

void ModeEditorModel::normalizeTabs()
{
    const qsizetype before = m_draft.tabs.size();
    m_draft.tabs = URLNormalizationService::deduplicated(m_draft.tabs);
    QSet<QUuid> remaining;
    for (const BrowserTab &tab : m_draft.tabs)
        remaining.insert(tab.id);
    emit tabsChanged();
    // Ticks of dropped tabs go, the others stay. When no ticked tab was dropped the set is equal
    // and selectionChanged is not emitted.
    setSelection(m_selected & remaining);
    const qsizetype removed = before - m_draft.tabs.size();
    // The message follows the count alone: 12 tabs reduced to 10 report 2 duplicates, and an
    // unchanged count gives the text about tracking parameters.
    m_notices.setToast(removed > 0 ? QStringLiteral("Удалено дубликатов: ") + QString::number(removed)
                                   : QStringLiteral("Tracking-параметры удалены"));
}

void ModeEditorModel::applyGroupToSelection()
{
    if (m_draft.tabs.isEmpty())
        return;
    // Blank text gives nullopt, which clears the group of the ticked tabs.
    const std::optional<QString> name = ModeDraftRules::bulkGroupName(m_bulkGroupName);
    for (BrowserTab &tab : m_draft.tabs) {
        if (m_selected.contains(tab.id))
            tab.groupName = name;
    }
    emit tabsChanged();
}

void ModeEditorModel::applyRole(TabRole role)
{
    for (BrowserTab &tab : m_draft.tabs) {
        // Sets the pin flag along with the role, unlike setTabRole, which changes one row's role
        // alone.
        if (m_selected.contains(tab.id))
            ModeDraftRules::applyRole(tab, role);
    }
    emit tabsChanged();
}

bool ModeEditorModel::selectionHasProtectedTab() const
{
    return std::any_of(m_draft.tabs.cbegin(), m_draft.tabs.cend(),
        [this](const BrowserTab &tab) { return m_selected.contains(tab.id) && tab.isProtected(); });
}

void ModeEditorModel::deleteSelection()
{
    // Protection is checked here as well as by the button's enabled state, so a protected tab
    // stays in the list even when ticked; it loses its tick below.
    m_draft.tabs.removeIf([this](const BrowserTab &tab) { return m_selected.contains(tab.id) && !tab.isProtected(); });
    emit tabsChanged();
    setSelection({});
}

void ModeEditorModel::removeTab(const QUuid &tabID)
{
    m_draft.tabs.removeIf([&](const BrowserTab &tab) { return tab.id == tabID; });
    emit tabsChanged();
    QSet<QUuid> selection = m_selected;
    selection.remove(tabID);
    setSelection(std::move(selection));
}

void ModeEditorModel::moveTab(const QUuid &sourceID, const QUuid &targetID)
{
    if (ModeDraftRules::moveTab(m_draft.tabs, sourceID, targetID))
        emit tabsChanged();
}

void ModeEditorModel::setTabTitle(const QUuid &tabID, const QString &title)
{
    if (BrowserTab *tab = findTab(tabID); tab && tab->title != title) {
        tab->title = title;
        emit tabsChanged();
    }
}

void ModeEditorModel::setTabRole(const QUuid &tabID, TabRole role)
{
    if (BrowserTab *tab = findTab(tabID); tab && tab->role != role) {
        tab->role = role;
        emit tabsChanged();
    }
}

void ModeEditorModel::setTabGroup(const QUuid &tabID, const QString &typed)
{
    if (BrowserTab *tab = findTab(tabID)) {
        const std::optional<QString> group = ModeDraftRules::rowGroupName(typed);
        // Compares the stored forms: spaces typed into an empty group are nullopt on both sides,
        // so nothing is emitted.
        if (tab->groupName != group) {
            tab->groupName = group;
            emit tabsChanged();
        }
    }
}

void ModeEditorModel::chooseIcon(const QUuid &tabID)
{
    const std::optional<QString> chosen = m_exchange.filePanels().chooseImage();
    if (!chosen)
        return;
    QString path;
    try {
        // The file is stored before the draft is touched, so an error leaves the tab's path as it
        // was. The name comes from the tab's id, which ties the icon to the tab rather than to the
        // chosen file.
        path = CustomIconStore::store(*chosen, CustomIconStore::defaultFolder(), formatUuid(tabID));
    } catch (const CustomIconError &error) {
        m_notices.setToast(QStringLiteral("Не удалось сохранить иконку: ") + error.description());
        return;
    }
    // Looked up only after the panel has closed, so no pointer into the list is held while it is
    // open.
    if (BrowserTab *tab = findTab(tabID)) {
        tab->customIconPath = path;
        emit tabsChanged();
    }
}

void ModeEditorModel::addTab()
{
    const std::optional<ModeDraftRules::TypedAddress> address = ModeDraftRules::validatedURL(m_newTabURL);
    if (!address)
        return;
    m_draft.tabs.append(ModeDraftRules::makeTab(*address, m_clock.now()));
    emit tabsChanged();
    // Comes last: clearing the text emits newTabURLChanged, on which the section empties its field
    // and disables the add button.
    setNewTabURL(QString());
}

void ModeEditorModel::save()
{
    m_modes.update(m_draft);
}

} // namespace Quorvel
