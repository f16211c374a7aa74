/*
 * Finds the shipped font files under the given roots and adds them to Qt's application font
 * database, after which fonts can be requested by family name. It needs a QGuiApplication to
 * exist, as QFontDatabase does.
 */
#include "ui/design/assets/FontRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

Q_LOGGING_CATEGORY(lcFonts, "quorvel.fonts")

namespace Quorvel::QuorvelFontRegistration {

QStringList bundledFontNames()
{
    return { QStringLiteral("Geist-Regular"), QStringLiteral("Geist-Medium"), QStringLiteral("Geist-SemiBold"),
        QStringLiteral("GeistMono-Regular") };
}

QStringList defaultRoots()
{
    // With this root the first path tried is ":/Fonts/Geist-Regular.ttf".
    return { QStringLiteral(":") };
}

QStringList registerBundledFonts(const QStringList &roots)
{
    QStringList handedOver;
    // Shared by all roots, so a root listed twice, or one reaching the same file through a link,
    // adds nothing new.
    QSet<QString> seen;
    for (const QString &root : roots) {
        for (const QString &name : bundledFontNames()) {
            const QString fileName = name + QLatin1String(".ttf");
            const QStringList candidates { root + QLatin1String("/Fonts/") + fileName,
                root + QLatin1Char('/') + fileName };
            for (const QString &candidate : candidates) {
                const QFileInfo info(candidate);
                if (!info.isFile())
                    continue;
                // Resource paths have no canonical form; cleaning is what makes "a//b" and "a/b" one.
                const QString path
                    = candidate.startsWith(QLatin1Char(':')) ? QDir::cleanPath(candidate) : info.canonicalFilePath();
                if (seen.contains(path))
                    continue;
                seen.insert(path);
                // Recorded before the database answers, so the returned list also holds faces it
                // refused. The search goes on after a hit: different files for one face are each
                // handed over.
                handedOver.append(path);
                // The font database gives no reason for a refusal.
                if (QFontDatabase::addApplicationFont(path) < 0)
                    qCCritical(lcFonts).noquote() << QStringLiteral("Не удалось зарегистрировать %1: %2")
                                                         .arg(name, QStringLiteral("неизвестная ошибка"));
            }
        }
    }
    return handedOver;
}

} // namespace Quorvel::QuorvelFontRegistration
