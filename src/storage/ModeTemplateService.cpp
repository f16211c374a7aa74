#include "storage/ModeTemplateService.h"

#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Quorvel {

namespace {

constexpr qint64 currentFormatVersion = 1;

// The path as the system resolves it (symbolic links and ".." taken physically). A tail that does
// not exist yet is kept as written, but it may not climb with "..".
QString resolvedPath(const QString &path)
{
    QFileInfo info(path);
    QStringList missing;
    while (!info.exists()) {
        const QString name = info.fileName();
        if (info.isRoot() || name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
            return {};
        missing.prepend(name);
        info.setFile(info.path());
    }
    const QString existing = info.canonicalFilePath();
    if (existing.isEmpty())
        return {};
    if (missing.isEmpty())
        return existing;
    return (existing.endsWith(QLatin1Char('/')) ? existing : existing + QLatin1Char('/'))
        + missing.join(QLatin1Char('/'));
}

} // namespace

ModeTemplateError::ModeTemplateError()
    : std::runtime_error("not a compatible mode template")
{
}

QString ModeTemplateError::description() const
{
    return QStringLiteral("Файл не является совместимым шаблоном Quorvel.");
}

QString ModeTemplateService::defaultCustomIconsDirectory()
{
    return XdgPaths::applicationDataDirectory() + QStringLiteral("/CustomIcons");
}

ModeTemplateService::ModeTemplateService()
    : ModeTemplateService(Clock::system(), defaultCustomIconsDirectory())
{
}

ModeTemplateService::ModeTemplateService(const Clock &clock, QString customIconsDirectory)
    : m_clock(&clock)
    , m_customIconsDirectory(std::move(customIconsDirectory))
{
}

QByteArray ModeTemplateService::exportTemplate(const WorkMode &mode) const
{
    QJsonObject archive;
    archive.insert(QStringLiteral("formatVersion"), currentFormatVersion);
    archive.insert(QStringLiteral("exportedAt"), formatTime(m_clock->now()));
    archive.insert(QStringLiteral("mode"), toJson(mode));
    return QJsonDocument(archive).toJson(QJsonDocument::Indented);
}

WorkMode ModeTemplateService::restore(const QByteArray &bytes) const
{
    if (bytes.size() > largestFile)
        throw ModeTemplateError();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw ModeTemplateError();
    const QJsonObject archive = document.object();

    const QJsonValue version = archive.value(QStringLiteral("formatVersion"));
    const QJsonValue exportedAt = archive.value(QStringLiteral("exportedAt"));
    if (!version.isDouble() || version.toDouble() != double(currentFormatVersion))
        throw ModeTemplateError();
    if (!exportedAt.isString() || !parseTime(exportedAt.toString()))
        throw ModeTemplateError();

    WorkMode mode;
    try {
        mode = fromJson<WorkMode>(archive.value(QStringLiteral("mode")));
    } catch (const std::exception &) {
        throw ModeTemplateError();
    }

    const QDateTime now = m_clock->now();
    mode.id = QUuid::createUuid();
    mode.shortcut = QStringLiteral("—");
    mode.isArchived = false;
    mode.parentModeID.reset();
    mode.updatedAt = now;
    mode.customIconPath = trustedIconPath(mode.customIconPath);
    for (BrowserTab &tab : mode.tabs) {
        tab.id = QUuid::createUuid();
        tab.browserNativeID.reset();
        tab.isSleeping = false;
        tab.customIconPath = trustedIconPath(tab.customIconPath);
    }
    return mode;
}

std::optional<QString> ModeTemplateService::trustedIconPath(const std::optional<QString> &path) const
{
    // A template comes from someone else: an icon path pointing anywhere but our own icons folder
    // would make us read (and show) whatever file the author chose.
    if (!path || !QDir::isAbsolutePath(*path))
        return std::nullopt;
    const QString folder = resolvedPath(m_customIconsDirectory);
    const QString icon = resolvedPath(*path);
    if (folder.isEmpty() || icon.isEmpty() || !icon.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    // The resolved form, so that a later reader cannot be led elsewhere by the same links.
    return icon;
}

} // namespace Quorvel
