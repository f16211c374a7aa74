#pragma once

#include "model/Records.h"

#include <QObject>
#include <QSet>
#include <QUuid>

namespace Quorvel {

class Clock;
class LibraryExchange;
class ModeEdits;
class ScreenNotices;

// What the mode editor works on: a copy of one mode (the draft), the ticked tabs and the texts of
// the bulk group and add-tab fields. Nothing reaches the library before save(); the only effects
// before it are the editor's own messages and the icon files the icon choice copies.
class ModeEditorModel : public QObject {
    Q_OBJECT

public:
    ModeEditorModel(ModeEdits &modes, LibraryExchange &exchange, ScreenNotices &notices, const Clock &clock,
        WorkMode draft, QObject *parent = nullptr);

    const WorkMode &draft() const { return m_draft; }
    const QSet<QUuid> &selectedTabIDs() const { return m_selected; }
    const QString &bulkGroupName() const { return m_bulkGroupName; }
    const QString &newTabURL() const { return m_newTabURL; }

    // The fields of the upper cards; each emits draftChanged.
    void editDraft(const std::function<void(WorkMode &)> &edit);
    void setBulkGroupName(const QString &text) { m_bulkGroupName = text; }
    void setNewTabURL(const QString &text);
    bool canAddTab() const;

    // The tab list.
    void toggleSelection(const QUuid &tabID);
    void selectAll();
    void normalizeTabs();
    void applyGroupToSelection();
    void applyRole(TabRole role);
    bool selectionHasProtectedTab() const;
    void deleteSelection();
    void removeTab(const QUuid &tabID);
    void moveTab(const QUuid &sourceID, const QUuid &targetID);
    // One row's own fields.
    void setTabTitle(const QUuid &tabID, const QString &title);
    void setTabRole(const QUuid &tabID, TabRole role); // the role only, not the pin flag
    void setTabGroup(const QUuid &tabID, const QString &typed);
    // Asks for an image and copies it into the custom-icon folder under the tab's id; a failure
    // leaves the draft and any earlier icon as they were and says why.
    void chooseIcon(const QUuid &tabID);
    void addTab();

    // Hands the draft to the store, which normalises and saves it.
    void save();

Q_SIGNALS:
    void draftChanged();
    void tabsChanged();
    void selectionChanged();
    void newTabURLChanged();

private:
    BrowserTab *findTab(const QUuid &tabID);
    void setSelection(QSet<QUuid> selection);

    ModeEdits &m_modes;
    LibraryExchange &m_exchange;
    ScreenNotices &m_notices;
    const Clock &m_clock;
    WorkMode m_draft;
    QSet<QUuid> m_selected;
    QString m_bulkGroupName;
    QString m_newTabURL;
};

} // namespace Quorvel
