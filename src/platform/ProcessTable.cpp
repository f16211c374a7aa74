/*
 * Looks for running programs by walking the numbered folders under a root and comparing the name
 * in each one's comm file with the wanted names, stopping at the first match.
 */
#include "ProcessTable.h"

#include <QDir>
#include <QFile>

namespace Quorvel {

namespace {

constexpr qsizetype kernelNameLength = 15;

// The cut counts UTF-8 bytes, not characters: "chromium-browser" has 16 bytes and becomes
// "chromium-browse", which is what comm holds for it.
QByteArray kernelName(const QString &name)
{
    return name.toUtf8().left(kernelNameLength);
}

} // namespace

const ProcessTable &ProcessTable::system()
{
    static const ProcFsProcessTable table;
    return table;
}

ProcFsProcessTable::ProcFsProcessTable(QString root)
    : m_root(std::move(root))
{
}

bool ProcFsProcessTable::anyRunning(const QStringList &processNames) const
{
    QList<QByteArray> wanted;
    for (const QString &name : processNames) {
        if (!name.isEmpty())
            wanted.append(kernelName(name));
    }
    if (wanted.isEmpty())
        return false;
    const QDir root(m_root);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        // Only a wholly numeric folder name is a process id; "self" or "sys" fails the conversion
        // and is skipped.
        entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        QFile comm(root.filePath(entry + QStringLiteral("/comm")));
        // A process may end between the listing and the read; that is simply not a match.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        // comm ends with a newline, which would make every comparison fail if it stayed.
        const QByteArray name = comm.read(64).trimmed();
        if (wanted.contains(name))
            return true;
    }
    return false;
}

} // namespace Quorvel
