#pragma once

// The history screen over a real store in the test's temporary home, under a theme, with a
// library of two modes and a journal the test writes.

#include "ShellFixture.h"

#include "ui/screens/history/HistoryRow.h"
#include "ui/screens/history/HistoryView.h"

#include <QCoreApplication>

namespace QuorvelTest {

inline HistoryEvent makeEvent(const QString &title, const QDateTime &at, std::optional<QUuid> snapshotID = {},
    std::optional<QUuid> closedTabID = {}, HistoryEventKind kind = HistoryEventKind::switchMode)
{
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.title = title;
    event.detail = QStringLiteral("Подробности");
    event.createdAt = at;
    event.snapshotID = snapshotID;
    event.closedTabID = closedTabID;
    return event;
}

inline BrowserTab tabAt(const QString &title, const QString &url, const QDateTime &now)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.url = url;
    tab.domain = QUrl(url).host();
    tab.lastActiveAt = now;
    return tab;
}

struct HistoryScreen {
    ShellFixture fixture;
    PersistedState library = twoModeLibrary(fixture.harness.clock.now(), QStringLiteral("M"));
    std::unique_ptr<AppStore> store;
    std::unique_ptr<HistoryView> view;

    QDateTime now() const { return fixture.harness.clock.now(); }
    WorkMode &mode() { return library.modes.front(); }

    // Writes the library, starts the store on it and builds the screen, shown.
    void start()
    {
        writeSealedState(library);
        store = fixture.harness.bootstrapped();
        view = std::make_unique<HistoryView>(
            store->libraryState(), store->inboxEdits(), store->switcher(), fixture.harness.clock);
        fixture.theme.attach(view.get());
        view->resize(1000, 800);
        view->show();
        QCoreApplication::processEvents();
    }

    HistoryRow *row(int index) const { return view->rows().value(index); }
    const WorkMode &storedMode() const { return store->state().modes.front(); }
};

} // namespace QuorvelTest
