#pragma once

#include "model/Records.h"

#include <QList>

namespace Quorvel::SwitchTakeBack {

// A mode's tabs after a switch that failed once the library held it: `current`, with what the
// switch changed from `before` to `applied` taken back tab by tab and field by field. Whatever
// else changed meanwhile stays: a tab the user added, removed, renamed or gave another role while
// the switch waited for the save or the commit.
QList<BrowserTab> tabs(
    const QList<BrowserTab> &before, const QList<BrowserTab> &applied, const QList<BrowserTab> &current);

} // namespace Quorvel::SwitchTakeBack
