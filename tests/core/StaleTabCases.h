#pragma once

// Which tabs count as stale, one table for the counters of the home screen and for the store's
// move of stale tabs to the inbox.

#include "model/Records.h"

#include <QDateTime>
#include <QString>

namespace QuorvelTest {

struct StaleTabCase {
    const char *name;
    const char *url;
    Quorvel::TabRole role;
    qint64 idleSeconds; // how long before now the tab was last active
    bool stale;
};

inline constexpr qint64 thirtyDays = 2'592'000;

inline const StaleTabCase staleTabCases[] = {
    { "web tab idle 31 days", "https://old.example/a", Quorvel::TabRole::session, 31 * 86'400, true },
    { "exactly at the cutoff", "https://old.example/b", Quorvel::TabRole::session, thirtyDays, false },
    { "a second past the cutoff", "https://old.example/c", Quorvel::TabRole::session, thirtyDays + 1, true },
    { "plain http, scheme in capitals", "HTTP://old.example/d", Quorvel::TabRole::reference, 40 * 86'400, true },
    { "temporary", "https://old.example/e", Quorvel::TabRole::temporary, 40 * 86'400, true },
    { "recent", "https://new.example/f", Quorvel::TabRole::session, 86'400, false },
    { "core", "https://old.example/g", Quorvel::TabRole::core, 400 * 86'400, false },
    { "global", "https://old.example/h", Quorvel::TabRole::global, 400 * 86'400, false },
    { "file address", "file:///home/user/notes.html", Quorvel::TabRole::session, 400 * 86'400, false },
    { "about page", "about:blank", Quorvel::TabRole::session, 400 * 86'400, false },
    { "extension page", "chrome-extension://abcdef/page.html", Quorvel::TabRole::session, 400 * 86'400, false },
    { "browser settings", "chrome://settings", Quorvel::TabRole::session, 400 * 86'400, false },
    { "no scheme", "old.example/i", Quorvel::TabRole::session, 400 * 86'400, false },
    { "does not parse", "https://exa mple.com/j", Quorvel::TabRole::session, 400 * 86'400, false },
};

} // namespace QuorvelTest
