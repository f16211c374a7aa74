#pragma once

#include <QStringList>

namespace Quorvel::IntentCommand {

// Exit codes of `Quorvel --intent …`.
inline constexpr int succeeded = 0;
inline constexpr int refused = 1; // setup not finished, the library cannot be read or the request not written
inline constexpr int usageError = 2; // unknown verb, missing or unknown mode id

// Runs one intent: arguments are what follows "--intent" (switch <id> | continue | pause |
// list-modes). Needs a QCoreApplication and no display. Answers on standard output, errors on
// standard error.
int run(const QStringList &arguments);

} // namespace Quorvel::IntentCommand
