#pragma once

#include "storage/CustomIconFile.h"

#include <QString>

#include <stdexcept>

namespace Quorvel {

// An image could not be kept as a custom icon. description() says why, in words for the user; the
// caller puts it after its own "could not save" line.
class CustomIconError : public std::runtime_error {
public:
    explicit CustomIconError(const QString &description);

    const QString &description() const { return m_description; }

private:
    QString m_description;
};

// Keeps copies of the images users pick as icons (for a tab in the mode editor, for a service in
// onboarding) in an owner-only folder of the application, so the icon outlives the original.
//
// The picked file is read only when it is a regular file of at most maxImageBytes, so neither a
// pipe nor a device can hang the interface nor a huge file fill the memory. The copy replaces an
// earlier one of the same name only once it is complete (written owner-only beside it, then
// renamed over it): on any failure the earlier icon stays as it was.
namespace CustomIconStore {

inline constexpr qint64 maxImageBytes = CustomIconFile::maxBytes;

// "CustomIcons" in the application's data folder.
QString defaultFolder();

// Whether the path ends in .png, .jpg, .jpeg or .svg, in any letter case.
bool isSupportedImage(const QString &path);

// Copies source into folder (created owner-only when missing) as baseName, a full stop and the
// source's extension in lower case, and returns the copy's path. When source already is that file
// (after links are resolved) nothing is copied and its path is returned. Throws CustomIconError.
QString store(const QString &source, const QString &folder, const QString &baseName);

} // namespace CustomIconStore

} // namespace Quorvel
