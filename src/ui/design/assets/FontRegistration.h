#pragma once

#include <QLoggingCategory>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcFonts)

namespace Quorvel::QuorvelFontRegistration {

// The faces the program ships, by file name without ".ttf", in the order they are registered.
QStringList bundledFontNames();

// The compiled-in resources.
QStringList defaultRoots();

// Registers the shipped faces for this process. For each root in order and each face, looks at
// "<root>/Fonts/<face>.ttf" and then "<root>/<face>.ttf"; missing files are skipped, and a path
// seen before in this call is not handed over twice. A face the font database refuses is logged
// under quorvel.fonts and the rest go on. Returns the paths handed to the font database.
QStringList registerBundledFonts(const QStringList &roots = defaultRoots());

} // namespace Quorvel::QuorvelFontRegistration
