#pragma once

#include "model/Records.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace Quorvel::ToolbarModeLists {

// The modes that are not archived, in library order.
QList<WorkMode> availableModes(const QList<WorkMode> &modes);
// All available modes when there are fewer than six; otherwise the first four, the fourth giving
// way to the active mode when that is available and not among them.
QList<WorkMode> primaryModes(const QList<WorkMode> &modes, const QUuid &activeModeID);
// The available modes not among the primary ones, in library order.
QList<WorkMode> overflowModes(const QList<WorkMode> &modes, const QUuid &activeModeID);
// The available modes whose name, session goal, or a tab's title or domain contains the query
// (trimmed, case-insensitive); all of them for an empty query.
QList<WorkMode> searchedModes(const QList<WorkMode> &modes, const QString &query);
// How many search results can be shown and reached with the keyboard.
inline constexpr qsizetype shownResults = 3;
// The keyboard selection after a step of +1 or -1 among count results, wrapping around.
int steppedSelection(int selection, int step, qsizetype count);
// The mode button's help: name and tab count, the session goal, then the first four tab titles.
QString previewHelp(const WorkMode &mode);
// Text made safe for a tool tip, which Qt may otherwise take as rich text; line breaks kept.
QString plainToolTip(const QString &text);

} // namespace Quorvel::ToolbarModeLists
