#pragma once

#include "model/Records.h"

namespace QuorvelTest {

// One of two fixed libraries ("A" for even generations, "B" for odd), each with enough tabs that a
// save takes a while, so a kill can land in the middle of one.
inline Quorvel::PersistedState crashLibrary(int generation)
{
    using namespace Quorvel;
    const QChar letter = generation % 2 == 0 ? QLatin1Char('A') : QLatin1Char('B');
    WorkMode mode;
    mode.id = QUuid(QStringLiteral("A1B2C3D4-E5F6-4789-9ABC-DEF01234560%1").arg(letter));
    mode.name = QStringLiteral("Библиотека ") + letter;
    mode.symbol = QStringLiteral("square.stack.3d.up");
    mode.updatedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    for (int index = 0; index < 40; ++index) {
        BrowserTab tab;
        tab.id = QUuid(QStringLiteral("B1B2C3D4-E5F6-4789-9ABC-%1").arg(index, 12, 10, QLatin1Char('0')));
        tab.title = QStringLiteral("Вкладка %1 %2").arg(index).arg(letter);
        tab.url = QStringLiteral("https://example.com/%1/%2").arg(letter).arg(index);
        tab.domain = QStringLiteral("example.com");
        tab.lastActiveAt = mode.updatedAt;
        mode.tabs.append(tab);
    }
    PersistedState state;
    state.modes = { mode };
    state.activeModeID = mode.id;
    return state;
}

} // namespace QuorvelTest
