/*
 * Defines the store's logging category once, so code including the header shares it.
 */
#include "StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "quorvel.store")
