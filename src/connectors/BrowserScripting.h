#pragma once

#include "model/Enums.h"
#include "model/Records.h"
#include "platform/ScriptValue.h"

#include <QString>
#include <QStringList>

namespace Quorvel {

class ScriptRunner;

// What the scripting backends and the window switcher share.
namespace BrowserScripting {

// The name a script addresses the browser by ("Google Chrome", "Brave Browser", …).
QString applicationName(BrowserKind kind);

// The kernel's names of the browser's running processes, for the running check. Safari has none.
QStringList processNames(BrowserKind kind);

// Runs a script; a failure becomes ChromeAutomationError::script with the system's message, or
// with the message of a refusal when the system gave none.
ScriptValue execute(ScriptRunner &runner, const QString &source);

// The message when the system explains nothing about a failed script.
QString refusedMessage();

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

} // namespace BrowserScripting

} // namespace Quorvel
