/*
 * Builds a library of several modes and puts a session view over a store started from it. roleTab
 * makes the tabs, sessionLibrary places them in the first mode, and SessionScreen::open starts the
 * store before it creates the view that refers to it. Tests then read the view's side through
 * rowIDs and row, and the store's side through tabs.
 */
#pragma once

// The current-session screen over a real store: its library, opened in a themed window.

#include "FeatureScreens.h"

#include "ui/screens/session/SessionTable.h"
#include "ui/screens/session/SessionView.h"

#include <QCoreApplication>

#include <memory>

namespace QuorvelTest {

using namespace Quorvel;

inline BrowserTab roleTab(const QString &title, TabRole role, const QDateTime &now)
{
    BrowserTab tab = screenTab(title, QStringLiteral("https://") + title + QStringLiteral(".example/"), now);
    tab.role = role;
    return tab;
}

// The active mode "Работа" holds the tabs; "Чтение", an archived "Архив" and "Учёба" follow.
inline PersistedState sessionLibrary(const QList<BrowserTab> &tabs, const QDateTime &now)
{
    PersistedState library = twoModeLibrary(now);
    library.modes[0].tabs = tabs;
    for (const QString &name : { QStringLiteral("Архив"), QStringLiteral("Учёба") }) {
        // The copy brings the second mode's settings along, so the id must be replaced and the
        // tabs cleared for the new mode to stand apart.
        WorkMode mode = library.modes[1];
        mode.id = QUuid::createUuid();
        mode.name = name;
        mode.isArchived = name == QStringLiteral("Архив");
        mode.tabs.clear();
        library.modes.append(mode);
    }
    return library;
}

struct SessionScreen : ScreenFixture {
    std::unique_ptr<SessionView> view;

    explicit SessionScreen(const QList<BrowserTab> &tabs) { open(sessionLibrary(tabs, harness.clock.now())); }
    // Leaves view null until open is called.
    SessionScreen() = default;

    void open(const PersistedState &library)
    {
        start(library);
        view = show(std::make_unique<SessionView>(*store));
    }

    QList<QUuid> rowIDs() const
    {
        // Pending events run first, so a refresh still queued after a store change is in the ids
        // returned.
        QCoreApplication::processEvents();
        return view->tabIDs();
    }
    SessionTabRow *row(int index) const { return view->table()->revealRow(index); }
    const QList<BrowserTab> &tabs() const { return store->activeMode().tabs; }
};

} // namespace QuorvelTest
