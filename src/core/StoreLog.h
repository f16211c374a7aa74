#pragma once

#include <QLoggingCategory>

// The store's log lines: "quorvel.store".
Q_DECLARE_LOGGING_CATEGORY(lcStore)
