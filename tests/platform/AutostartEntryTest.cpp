/*
 * Checks how the fields of an autostart entry become a desktop file. One test writes a full entry
 * under the configuration home, compares its path, mode and text, then removes it; the other looks
 * only at the text generated for a minimal entry.
 */
#include "platform/AutostartEntry.h"
#include "platform/XdgPaths.h"

#include "FileMode.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Quorvel;

TEST(AutostartEntry, WritesAWholeEntryAndRemovesIt)
{
    // Almost every field holds something the writer must treat: a line break in the comment, a
    // space, a dollar sign and quotes in the program path. The percent sign comes out doubled, as
    // a single one starts a field code in Exec.
    const DesktopEntryFields fields {
        QStringLiteral("Текущий режим Quorvel"),
        QStringLiteral("Продолжайте активный контекст\nи следите"),
        { QStringLiteral("/opt/My Apps/$HOME/Quorvel\"Widget\""), QStringLiteral("--flag=100%") },
        QStringLiteral("Utility;"),
    };
    AutostartEntry::write(QStringLiteral("quorvel-widget.desktop"), fields);
    const QString path = XdgPaths::configHome() + QStringLiteral("/autostart/quorvel-widget.desktop");
    EXPECT_EQ(AutostartEntry::path(QStringLiteral("quorvel-widget.desktop")), path);
    EXPECT_TRUE(AutostartEntry::exists(QStringLiteral("quorvel-widget.desktop")));
    EXPECT_EQ(QuorvelTest::modeOf(path), 0600u);
    // The Exec value is quoted for the desktop's command parser and then escaped as a string value,
    // so each backslash before a reserved character is written twice.
    EXPECT_EQ(QString::fromUtf8(QuorvelTest::readFile(path)),
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Текущий режим Quorvel\n"
                       "Comment=Продолжайте активный контекст\\nи следите\n"
                       "Exec=\"/opt/My Apps/\\\\$HOME/Quorvel\\\\\"Widget\\\\\"\" \"--flag=100%%\"\n"
                       "Categories=Utility;\nTerminal=false\nX-GNOME-Autostart-enabled=true\n"));

    EXPECT_TRUE(AutostartEntry::remove(QStringLiteral("quorvel-widget.desktop")));
    EXPECT_FALSE(QFile::exists(path));
    // Removing an entry that is already gone counts as success.
    EXPECT_TRUE(AutostartEntry::remove(QStringLiteral("quorvel-widget.desktop"))) << "nothing left to remove";
}

TEST(AutostartEntry, APlainCommandStaysUnquoted)
{
    const QByteArray text
        = AutostartEntry::text({ QStringLiteral("Quorvel"), {}, { QStringLiteral("/usr/bin/Quorvel") }, {} });
    // The line breaks around the searched text make it match the whole line, so added quotes would
    // fail here.
    EXPECT_TRUE(text.contains("\nExec=/usr/bin/Quorvel\n")) << text.constData();
    // An empty field leaves its key out altogether.
    EXPECT_FALSE(text.contains("Comment=")) << text.constData();
    EXPECT_FALSE(text.contains("Categories=")) << text.constData();
}
