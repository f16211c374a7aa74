/*
 * Builds the fixed sample data that storage tests save, export and compare. Times are set on one
 * day in UTC and texts are constant, but ids are random, so two separately built libraries differ.
 * Tests that compare should therefore hold on to one library, or to its encoded bytes.
 */
#pragma once

#include "model/ModelCodec.h"
#include "model/Records.h"

namespace QuorvelTest {

inline QDateTime at(int hour, int minute, int second = 0, int millisecond = 0)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute, second, millisecond), Qt::UTC);
}

inline Quorvel::BrowserTab sampleTab(const QString &url, Quorvel::TabRole role)
{
    Quorvel::BrowserTab tab;
    tab.id = QUuid::createUuid();
    // The browser id and the sleeping flag are set so that a test can see whether code clears
    // them.
    tab.browserNativeID = QStringLiteral("1234");
    tab.title = QStringLiteral("Вкладка ") + url;
    tab.url = url;
    tab.domain = QStringLiteral("example.com");
    tab.role = role;
    tab.isSleeping = true;
    tab.lastActiveAt = at(9, 0);
    return tab;
}

// A small library with two modes (one archived sub-mode), tabs and a sync stamp.
inline Quorvel::PersistedState sampleLibrary(const QString &marker = QStringLiteral("Работа"))
{
    using namespace Quorvel;
    WorkMode work;
    work.id = QUuid::createUuid();
    work.name = marker;
    work.symbol = QStringLiteral("briefcase");
    // The escape takes exactly four hex digits, so this is U+2303 followed by the digit 1.
    work.shortcut = QStringLiteral("\u23031");
    work.strategy = SwitchingStrategy::sleep;
    work.sessionGoal = QStringLiteral("Отчёт");
    work.tabs = { sampleTab(QStringLiteral("https://example.com/a"), TabRole::core),
        sampleTab(QStringLiteral("https://example.com/b"), TabRole::temporary) };
    work.focusPolicy.blockedDomains = { QStringLiteral("news.example") };
    work.memoryPolicy = MemoryPolicy { 15, true, false };
    work.updatedAt = at(9, 30);
    work.accentHex = QStringLiteral("#336699");

    // Copied after work is filled in, so study shares its shortcut, policies, colour and update
    // time, and differs only in the fields set below.
    WorkMode study = work;
    study.id = QUuid::createUuid();
    study.name = QStringLiteral("Учёба");
    study.isArchived = true;
    study.parentModeID = work.id;
    study.tabs = {};

    PersistedState state;
    state.modes = { work, study };
    state.activeModeID = work.id;
    state.inbox = { sampleTab(QStringLiteral("https://example.com/inbox"), TabRole::session) };
    state.selectedBrowser = BrowserKind::firefox;
    state.syncMetadata = SyncMetadata { 7, at(9, 30), QStringLiteral("DEVICE-A") };
    return state;
}

inline QByteArray canonical(const Quorvel::PersistedState &state)
{
    return Quorvel::encodeLibrary(state, Quorvel::JsonFormat::compact);
}

} // namespace QuorvelTest
