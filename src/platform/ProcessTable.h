#pragma once

#include <QString>
#include <QStringList>

namespace Quorvel {

// Which programs are running now, by process name.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // True when some process runs under one of these names.
    virtual bool anyRunning(const QStringList &processNames) const = 0;

    // The table of this system.
    static const ProcessTable &system();
};

// Reads <root>/<pid>/comm. The kernel keeps only the first 15 bytes of a process name, so names
// are compared on that prefix. The root folder is injectable for tests.
class ProcFsProcessTable final : public ProcessTable {
public:
    explicit ProcFsProcessTable(QString root = QStringLiteral("/proc"));

    bool anyRunning(const QStringList &processNames) const override;

private:
    QString m_root;
};

} // namespace Quorvel
