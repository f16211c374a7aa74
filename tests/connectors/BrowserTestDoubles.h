#pragma once

// Stand-ins for the system services the browser backends use: a runner that answers scripts from
// a queue, a process table with a fixed set of running programs, a launcher that records.

#include "platform/ProcessLauncher.h"
#include "platform/ProcessTable.h"
#include "platform/ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

// Readable failure messages for the Qt texts these tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace QuorvelTest {

// Replies are given in the scripting language's literal notation; a reply that does not parse is
// a mistake in the test.
class ScriptedRunner final : public Quorvel::ScriptRunner {
public:
    bool available = true;
    QStringList scripts;
    QList<Quorvel::ScriptOutcome> replies;

    void reply(const QString &notation)
    {
        const auto value = Quorvel::ScriptValue::parse(notation);
        EXPECT_TRUE(value.has_value()) << notation.toStdString();
        replies.append(Quorvel::ScriptOutcome::success(value.value_or(Quorvel::ScriptValue())));
    }
    void fail(std::optional<QString> message) { replies.append(Quorvel::ScriptOutcome::failure(std::move(message))); }

    bool isAvailable() const override { return available; }
    Quorvel::ScriptOutcome run(const QString &source) override
    {
        scripts.append(source);
        if (replies.isEmpty()) {
            ADD_FAILURE() << "unexpected script:\n" << source.toStdString();
            return Quorvel::ScriptOutcome::failure(QStringLiteral("unexpected"));
        }
        return replies.takeFirst();
    }
};

class FixedProcessTable final : public Quorvel::ProcessTable {
public:
    QStringList running;

    bool anyRunning(const QStringList &processNames) const override
    {
        for (const QString &name : processNames) {
            if (running.contains(name))
                return true;
        }
        return false;
    }
};

class RecordingLauncher final : public Quorvel::ProcessLauncher {
public:
    QList<std::pair<QString, QStringList>> launches;
    bool succeeds = true;

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        launches.append({ program, arguments });
        return succeeds;
    }
};

// Points PATH at one folder for the life of the object and restores it afterwards.
class PathOverride {
public:
    explicit PathOverride(const QString &folder)
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~PathOverride() { qputenv("PATH", m_saved); }
    PathOverride(const PathOverride &) = delete;
    PathOverride &operator=(const PathOverride &) = delete;

private:
    QByteArray m_saved;
};

// Writes an executable shell script named name into folder.
inline QString writeExecutable(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace QuorvelTest
