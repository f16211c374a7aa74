#pragma once

#include "platform/ProgramOptions.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Quorvel {

// Quorvel's command line: an optional quorvel:// address or a backup or mode template to open,
// --help and --version (the intents have their own, read before this).
ProgramOptions::Program applicationProgram();

// The files Quorvel opens, told apart by their extension as the desktop's file types are.
enum class OpenedFile { backup, modeTemplate, other };
OpenedFile openedFileKind(const QString &path);

// What a start asks of the running instance, from the words of its command line: to show the
// window (no word), to follow a quorvel:// address, or to open a file given by path or file://
// address. A relative path is taken from workingDirectory, as the instance may run elsewhere.
// problem says in the user's words why the words ask for nothing Quorvel can do; message is
// then empty.
struct StartRequest {
    QJsonObject message;
    QString problem;
};
StartRequest startRequest(const QStringList &words, const QString &workingDirectory);

} // namespace Quorvel
