#pragma once

#include <QString>

namespace Quorvel {

// The freedesktop folders, read from the environment at each call so that tests (and the native
// host, which a browser starts with its own environment) can point them elsewhere. QtCore only.
namespace XdgPaths {

QString home(); // $HOME
QString dataHome(); // $XDG_DATA_HOME, else ~/.local/share
QString configHome(); // $XDG_CONFIG_HOME, else ~/.config
QString runtimeDirectory(); // $XDG_RUNTIME_DIR, else empty (callers fall back to the data folder)

// $XDG_DATA_HOME/Quorvel: the state file, the onboarding draft, the bridge configuration file,
// keys and custom icons live here.
QString applicationDataDirectory();
// $XDG_CONFIG_HOME/Quorvel/Quorvel.conf: the preferences.
QString preferencesFile();

// Creates the folder (and its parents) if needed and makes the folder itself owner-only (0700).
// Returns false when it cannot be created or its permissions cannot be set.
bool ensurePrivateDirectory(const QString &path);

// What ensureOwnDirectory found.
enum class OwnDirectory {
    usable, // a real folder, this user's own, owner-only
    cannotCreate, // missing, and it (or a parent) cannot be made
    notADirectory, // something else has the name
    link, // the name is a symbolic link, wherever it points
    foreignOwner, // a folder of another account
    openToOthers, // group or others have some access
};

// For a folder whose contents others must not be able to stand in for (a socket, a lock): creates
// it owner-only when missing, and otherwise takes it only as it is. The name itself is never
// followed, and nothing is repaired: a folder that was open to others, or theirs, may hold what they
// put there.
OwnDirectory ensureOwnDirectory(const QString &path);

// Creates an empty owner-only (0600) file if none is there, and takes group and others' bits off
// an existing regular file. For files written by code that keeps the permissions of the file it
// replaces (QSettings): made 0600 first, they never hold a byte for anyone else. Returns false when
// the file cannot be created or its permissions cannot be set.
bool ensurePrivateFile(const QString &path);

} // namespace XdgPaths

} // namespace Quorvel
