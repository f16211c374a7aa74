/*
 * Turns one mode into an indented JSON archive and back again. Export wraps the mode with a format
 * version and the current time, then holds the finished bytes to the same bound that restore
 * checks before parsing. Restore refuses in stages, from size through JSON syntax and the
 * archive's own fields to the mode itself, and only then resets what tied the mode to its former
 * library. Both take the time from the injected clock.
 */
#include "storage/ModeTemplateService.h"

#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "storage/CustomIconFile.h"
#include "storage/LibraryFile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Quorvel {

namespace {

constexpr qint64 currentFormatVersion = 1;

} // namespace

ModeTemplateError::ModeTemplateError()
    : std::runtime_error("not a compatible mode template")
{
}

QString ModeTemplateError::description() const
{
    return QStringLiteral("Файл не является совместимым шаблоном Quorvel.");
}

ModeTemplateTooLargeError::ModeTemplateTooLargeError(qint64 size)
    : std::runtime_error(QStringLiteral("the template takes %1 bytes, more than the %2 a template may hold")
                             .arg(size)
                             .arg(ModeTemplateService::largestFile)
                             .toStdString())
    , m_size(size)
{
}

// Both sizes are rounded up, so a template one byte over the bound reads as 65 МБ against 64 МБ.
QString ModeTemplateTooLargeError::description() const
{
    return QStringLiteral("Шаблон занял бы %1, а Quorvel открывает шаблоны не больше %2. Уберите из режима "
                          "лишние вкладки.")
        .arg(LibraryFile::sizeText(m_size), LibraryFile::sizeText(ModeTemplateService::largestFile));
}

QString ModeTemplateService::defaultCustomIconsDirectory()
{
    return CustomIconFile::defaultFolder();
}

ModeTemplateService::ModeTemplateService()
    : ModeTemplateService(Clock::system(), defaultCustomIconsDirectory())
{
}

// The clock is kept by pointer and not owned, so it must outlive this service.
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
    QByteArray bytes = QJsonDocument(archive).toJson(QJsonDocument::Indented);
    // The indentation counts too, since restore() measures these same bytes; exactly 67108864
    // passes in both.
    if (bytes.size() > largestFile)
        throw ModeTemplateTooLargeError(bytes.size());
    return bytes;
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
    // Compared as a double, so 1.5 is refused rather than cut down to 1; a missing version or the
    // string "1" fails isDouble().
    if (!version.isDouble() || version.toDouble() != double(currentFormatVersion))
        throw ModeTemplateError();
    // The export time only has to parse; it is not carried into the restored mode.
    if (!exportedAt.isString() || !parseTime(exportedAt.toString()))
        throw ModeTemplateError();

    WorkMode mode;
    try {
        mode = fromJson<WorkMode>(archive.value(QStringLiteral("mode")));
    } catch (const std::exception &) {
        // Callers see one error type for a bad template, whichever exception decoding the mode
        // raised.
        throw ModeTemplateError();
    }

    const QDateTime now = m_clock->now();
    mode.id = QUuid::createUuid();
    mode.shortcut = QStringLiteral("—");
    mode.isArchived = false;
    // A parent id refers to a mode of the library the template came from, so it is cleared rather
    // than looked up.
    mode.parentModeID.reset();
    mode.updatedAt = now;
    mode.customIconPath = trustedIconPath(mode.customIconPath);
    // The loop takes references: the tabs change in place and so keep their order.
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
    // A template comes from someone else: only a path into our own icons folder is kept, in its
    // resolved form, so that a later reader cannot be led elsewhere by the same links.
    if (!path)
        return std::nullopt;
    return CustomIconFile::resolvedInside(*path, m_customIconsDirectory);
}

} // namespace Quorvel
