#pragma once

#include "model/Records.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace Quorvel {

class Clock;

class ModeTemplateError : public std::runtime_error {
public:
    enum class Code { invalid };

    ModeTemplateError();

    Code code() const { return Code::invalid; }
    QString description() const;
};

// A template larger than restore() accepts, refused at export; nothing was written.
class ModeTemplateTooLargeError : public std::runtime_error {
public:
    explicit ModeTemplateTooLargeError(qint64 size);

    qint64 size() const { return m_size; }
    QString description() const;

private:
    qint64 m_size;
};

// One mode with its tabs and policies as a readable JSON file ("formatVersion" 1, "exportedAt",
// "mode"), for sharing a workspace or moving it between libraries. Restoring yields a fresh mode
// that cannot clash with the modes of any library.
class ModeTemplateService {
public:
    static constexpr qint64 largestFile = 64 * 1024 * 1024;

    // <application folder>/CustomIcons: the only place a restored icon path may point into.
    static QString defaultCustomIconsDirectory();

    ModeTemplateService();
    ModeTemplateService(const Clock &clock, QString customIconsDirectory);

    // Pretty-printed with sorted keys; the mode goes in unchanged. Throws EncodingError, and
    // ModeTemplateTooLargeError for a file that restore() would refuse.
    QByteArray exportTemplate(const WorkMode &mode) const;

    // Throws ModeTemplateError for anything that is not a template of format 1 (or is larger than
    // largestFile). The mode gets a new id, shortcut "—", is active and top level, updated now; its
    // tabs keep order and addresses but get new ids, no browser id and are awake. An icon path that
    // does not lie inside the custom icons folder is dropped, for the mode and for each tab.
    WorkMode restore(const QByteArray &bytes) const;

private:
    std::optional<QString> trustedIconPath(const std::optional<QString> &path) const;

    const Clock *m_clock;
    QString m_customIconsDirectory;
};

} // namespace Quorvel
