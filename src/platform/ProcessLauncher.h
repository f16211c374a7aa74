#pragma once

#include <QString>
#include <QStringList>

namespace Quorvel {

// Starts programs that live on after us (browsers, the desktop's URL opener).
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // True when the program was started; its own later outcome is not followed.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;

    // The launcher of this system.
    static ProcessLauncher &system();
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};

// The first of the names that is an executable on PATH, as an absolute path; empty when none is.
QString findExecutableOnPath(const QStringList &names);

} // namespace Quorvel
