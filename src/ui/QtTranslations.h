#pragma once

class QCoreApplication;

namespace Quorvel::QtTranslations {

// Qt's own texts (message-box and file-dialog buttons, the context menus of text fields) in
// Russian, as the rest of the interface is, whatever the desktop's language: qtbase_ru from Qt's
// translations folder (Debian's qt6-translations-l10n). False, with a warning, when it is missing;
// those texts then stay in English.
bool install(QCoreApplication &application);

} // namespace Quorvel::QtTranslations
