#pragma once

#include "platform/ProcessLauncher.h"

#include <QList>
#include <QStringList>

// Remembers every program it is asked to start and starts none.
class RecordingLauncher final : public Quorvel::ProcessLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started.append(QStringList { program } + arguments);
        return true;
    }

    QList<QStringList> started;
};
