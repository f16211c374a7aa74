#include "storage/FilePanelService.h"
#include "platform/AtomicFile.h"
#include "storage/BackupError.h"
#include "storage/ModeTemplateService.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace Quorvel;

namespace {

using Kind = FilePanelSettings::Kind;
using Document = FilePanelSettings::Document;

TEST(FilePanelService, EachOperationShowsItsPanel)
{
    ScriptedFilePanelService panels;
    panels.saveBackup("b", QStringLiteral("Quorvel 2025-03-01.quorvelbackup"));
    panels.readBackup();
    panels.saveTemplate("t", QStringLiteral("Работа.quorvelmode"));
    panels.readTemplate();
    panels.answers = { QStringLiteral("/pictures/Logo.PNG") };
    EXPECT_EQ(panels.chooseImage(), QStringLiteral("/pictures/Logo.PNG"));

    const QString backupFilter = QStringLiteral("Резервная копия Quorvel (*.quorvelbackup)");
    const QString templateFilter = QStringLiteral("Шаблон режима Quorvel (*.quorvelmode)");
    const QString anyFile = QStringLiteral("Все файлы (*)");
    const QList<FilePanelSettings> expected = {
        { Kind::save, Document::backup, QStringLiteral("Экспорт резервной копии Quorvel"), { backupFilter },
            QStringLiteral("quorvelbackup"), QStringLiteral("Quorvel 2025-03-01.quorvelbackup"), true },
        { Kind::open, Document::backup, QStringLiteral("Восстановить резервную копию Quorvel"),
            { backupFilter, anyFile }, {}, {}, false },
        { Kind::save, Document::modeTemplate, QStringLiteral("Экспорт шаблона Quorvel"), { templateFilter },
            QStringLiteral("quorvelmode"), QStringLiteral("Работа.quorvelmode"), true },
        { Kind::open, Document::modeTemplate, QStringLiteral("Импорт шаблона Quorvel"), { templateFilter, anyFile }, {},
            {}, false },
        { Kind::open, Document::image, QStringLiteral("Выбор иконки"),
            { QStringLiteral("Изображения PNG, JPEG и SVG (*.png *.jpg *.jpeg *.svg)") }, {}, {}, false },
    };
    ASSERT_EQ(panels.shownPanels.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(panels.shownPanels[index] == expected[index]) << "panel " << index;
}

TEST(FilePanelService, CancellingWritesAndReadsNothing)
{
    ScriptedFilePanelService panels;
    panels.answers = { std::nullopt, QString(), std::nullopt, std::nullopt, QString() };
    EXPECT_FALSE(panels.saveBackup("bytes", QStringLiteral("a.quorvelbackup")));
    EXPECT_FALSE(panels.saveTemplate("bytes", QStringLiteral("a.quorvelmode")));
    EXPECT_FALSE(panels.readBackup());
    EXPECT_FALSE(panels.readTemplate());
    EXPECT_FALSE(panels.chooseImage());
    EXPECT_FALSE(panels.chooseImage()); // no answers left
    EXPECT_TRUE(QDir(QuorvelTest::homeDirectory()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(FilePanelService, SavesReplaceWholeOwnerOnlyAndReadsTakeAnyFile)
{
    const QString folder = QuorvelTest::homeDirectory();
    const QString backup = folder + QStringLiteral("/copy.quorvelbackup");
    const QString other = folder + QStringLiteral("/renamed.txt");
    AtomicFile::write(backup, "an older and longer backup");
    AtomicFile::write(other, "template bytes");

    ScriptedFilePanelService panels;
    panels.answers = { backup, backup, other };
    EXPECT_EQ(panels.saveBackup("new", QStringLiteral("copy.quorvelbackup")), backup);
    EXPECT_EQ(QuorvelTest::readFile(backup), QByteArray("new"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    const auto reading = panels.readBackup();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->path, backup);
    EXPECT_EQ(reading->bytes, QByteArray("new"));
    EXPECT_EQ(panels.readTemplate()->bytes, QByteArray("template bytes"));
}

TEST(FilePanelService, FailuresAreThrownAndLeaveFilesAsTheyWere)
{
    const QString folder = QuorvelTest::homeDirectory();
    ScriptedFilePanelService panels;
    panels.answers = { folder + QStringLiteral("/missing/x.quorvelmode"), folder + QStringLiteral("/absent") };
    EXPECT_THROW(panels.saveTemplate("bytes", QStringLiteral("x.quorvelmode")), FileError);
    EXPECT_THROW(panels.readBackup(), FileError);

    // Oversized files are refused by size, before they are read, with the format's own error.
    const QString huge = folder + QStringLiteral("/huge");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(FilePanelService::largestFile + 1));
    file.close();
    panels.answers = { huge, huge };
    EXPECT_THROW(panels.readBackup(), BackupError);
    EXPECT_THROW(panels.readTemplate(), ModeTemplateError);

    ASSERT_TRUE(QFile::resize(huge, FilePanelService::largestFile));
    panels.answers = { huge };
    EXPECT_EQ(panels.readBackup()->bytes.size(), FilePanelService::largestFile);
}

} // namespace
