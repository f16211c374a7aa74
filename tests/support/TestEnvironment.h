#pragma once

#include <QByteArray>
#include <QString>

class QProcess;

namespace QuorvelTest {

// The temporary folder that stands in for HOME in this test process. The XDG data, config and
// runtime folders lie below it, so nothing a test does touches the user's real files.
QString homeDirectory();

// A file under tests/ in the source tree, e.g. sourceFile("model/fixtures/full-library.json").
QString sourceFile(const QString &relativePath);

// A program built by this project, looked up in the build's bin folder.
QString builtProgram(const QString &name);

QByteArray readFile(const QString &path);

// Ends a program a test started: asked to quit, given graceMs to do so, then killed.
void stopProgram(QProcess &process, int graceMs);

} // namespace QuorvelTest
