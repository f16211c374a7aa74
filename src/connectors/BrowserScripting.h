#pragma once

#include "connectors/ChromeWindowSnapshot.h"
#include "model/Enums.h"
#include "model/Records.h"
#include "platform/ScriptValue.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Quorvel {

class ScriptRunner;
struct ScriptOutcome;

// What the scripting backends and the window switcher share.
namespace BrowserScripting {

// The name a script addresses the browser by ("Google Chrome", "Brave Browser", …).
QString applicationName(BrowserKind kind);

// The kernel's names of the browser's running processes, for the running check. Safari has none.
QStringList processNames(BrowserKind kind);

// Runs a script; a failure becomes ChromeAutomationError::script with the system's message, or
// with the message of a refusal when the system gave none.
ScriptValue execute(ScriptRunner &runner, const QString &source);

// Why a script failed: the system's message, or the message of a refusal when it gave none.
QString failureMessage(const ScriptOutcome &outcome);

// Whether a text is an address that can be handed to another program to open: well formed and
// with a scheme. A scheme-less text would be taken for a file or an option by the opener.
bool isOpenableUrl(const QString &url);
// The address's host; "Локальная страница" when it has none or does not parse.
QString domainOf(const QString &url);
// http and https pages only: everything a new window can be asked to open.
bool isWebUrl(const QString &url);

// The items of a window row every capture returns: {window id, active tab index, tab rows}.
// Throws ChromeAutomationError::noWindow when the reply is not such a row.
struct WindowRow {
    QString windowID;
    qint64 activeTabIndex = 1;
    const ScriptValue *tabRows = nullptr;
};
WindowRow readWindowRow(const ScriptValue &reply);

// A tab row's three texts; false when one of them is missing.
struct TabRow {
    QString first;
    QString title;
    QString url;
};
bool readTabRow(const ScriptValue *row, TabRow &out);

// One captured tab on its way to becoming a record: its window, its row, its 1-based position and
// the stored tab with the same address, if any.
struct CapturedTab {
    const WindowRow &window;
    const TabRow &row;
    qsizetype position;
    const BrowserTab *known;
};

// The snapshot of one window row. Captured tabs are matched to the given tabs by their exact
// address; the first given tab with an address lends its id and role. An unmatched tab is core
// when its row is the window's first (skipped rows count) and session otherwise. finish adds what
// each browser's capture keeps besides.
ChromeWindowSnapshot readSnapshot(const ScriptValue &reply, const QList<BrowserTab> &preservingRolesFrom,
    const QDateTime &now, const std::function<void(BrowserTab &, const CapturedTab &)> &finish);

// Every window row of a capture of all windows; a reply without one is ChromeAutomationError::noWindow.
QList<ChromeWindowSnapshot> readAllSnapshots(
    const ScriptValue &reply, const std::function<ChromeWindowSnapshot(const ScriptValue &)> &readOne);

} // namespace BrowserScripting

} // namespace Quorvel
