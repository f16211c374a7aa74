/*
 * Loads Qt's Russian catalogue into a translator parented to the application, then installs it for
 * the running program.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace Quorvel::QtTranslations {

namespace {

Q_LOGGING_CATEGORY(lcTranslations, "quorvel.translations")

} // namespace

bool install(QCoreApplication &application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application as parent keeps a loaded translator alive after this function returns; one
    // that failed to load is deleted at once.
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
        qCWarning(lcTranslations,
            "No qtbase_ru in %s; Qt's own dialogs stay in English (install qt6-translations-l10n)", qPrintable(folder));
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace Quorvel::QtTranslations
