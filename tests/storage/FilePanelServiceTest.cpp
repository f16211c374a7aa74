/*
 * Exercises the file panel service with scripted answers standing in for the user. The scripted
 * service records the settings of each panel it is asked to show and hands out its answers in call
 * order; once they run out, a panel counts as cancelled. Choosing and reading are separate steps:
 * a choose call returns a path, and the static readChosen then reads it, with the document kind
 * deciding the size limit and the error type. Saves do both at once, taking the bytes first and
 * returning the path that was written.
 */
#include "storage/FilePanelService.h"
#include "platform/AtomicFile.h"
#include "storage/BackupError.h"
#include "storage/EncryptedBackupService.h"
#include "storage/ModeTemplateService.h"
#include "storage/RegularFileReader.h"

#include "PlantedFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>

using namespace Quorvel;

namespace {

using Kind = FilePanelSettings::Kind;
using Document = FilePanelSettings::Document;

TEST(FilePanelService, EachOperationShowsItsPanel)
{
    // The first four calls have no answer queued, so they end as cancelled; their settings are
    // recorded all the same, which is what this test compares.
    ScriptedFilePanelService panels;
    panels.saveBackup("b", QStringLiteral("Quorvel 2025-03-01.quorvelbackup"));
    panels.chooseBackup();
    panels.saveTemplate("t", QStringLiteral("Работа.quorvelmode"));
    panels.chooseTemplate();
    // The upper-case extension has to come back unchanged, and no such file needs to exist for the
    // path to be returned.
    panels.answers = { QStringLiteral("/pictures/Logo.PNG") };
    EXPECT_EQ(panels.chooseImage(), QStringLiteral("/pictures/Logo.PNG"));

    const QString backupFilter = QStringLiteral("Резервная копия Quorvel (*.quorvelbackup)");
    const QString templateFilter = QStringLiteral("Шаблон режима Quorvel (*.quorvelmode)");
    const QString anyFile = QStringLiteral("Все файлы (*)");
    // The rows follow the order of the calls above. Save panels carry a default suffix and the
    // suggested name, open panels leave both empty. The backup and template open panels also offer
    // any file, while the image panel keeps to its picture formats.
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
    // This has to be fatal: the loop below indexes shownPanels by the expected count.
    ASSERT_EQ(panels.shownPanels.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(panels.shownPanels[index] == expected[index]) << "panel " << index;
}

TEST(FilePanelService, CancellingWritesAndReadsNothing)
{
    ScriptedFilePanelService panels;
    // Both forms of no choice are covered, a missing value and an empty path. The answers go to
    // the calls below in order, so saveBackup gets the missing value and saveTemplate the empty
    // path.
    panels.answers = { std::nullopt, QString(), std::nullopt, std::nullopt, QString() };
    EXPECT_FALSE(panels.saveBackup("bytes", QStringLiteral("a.quorvelbackup")));
    EXPECT_FALSE(panels.saveTemplate("bytes", QStringLiteral("a.quorvelmode")));
    EXPECT_FALSE(panels.chooseBackup());
    EXPECT_FALSE(panels.chooseTemplate());
    EXPECT_FALSE(panels.chooseImage());
    EXPECT_FALSE(panels.chooseImage()); // no answers left
    // Hidden files are listed too, so a temporary file left by a cancelled save would also be
    // noticed.
    EXPECT_TRUE(QDir(QuorvelTest::homeDirectory()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(FilePanelService, SavesReplaceWholeOwnerOnlyAndReadsTakeAnyFile)
{
    const QString folder = QuorvelTest::homeDirectory();
    const QString backup = folder + QStringLiteral("/copy.quorvelbackup");
    const QString other = folder + QStringLiteral("/renamed.txt");
    // The old content is 26 bytes and the new one 3, so a save that overwrote in place without
    // truncating would leave a tail and fail the comparison below.
    AtomicFile::write(backup, "an older and longer backup");
    AtomicFile::write(other, "template bytes");

    ScriptedFilePanelService panels;
    // One answer each for saveBackup, chooseBackup and chooseTemplate, in that order. The
    // readChosen calls in between show no panel and use up none.
    panels.answers = { backup, backup, other };
    EXPECT_EQ(panels.saveBackup("new", QStringLiteral("copy.quorvelbackup")), backup);
    EXPECT_EQ(QuorvelTest::readFile(backup), QByteArray("new"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &info), 0);
    // The mask 07777 drops the file type but keeps the set-user-ID, set-group-ID and sticky bits,
    // so those must be clear as well.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    EXPECT_EQ(panels.chooseBackup(), backup);
    EXPECT_EQ(FilePanelService::readChosen(backup, Document::backup), QByteArray("new"));
    // The chosen file ends in .txt: a template is accepted whatever its name, because the panel
    // offers any file.
    EXPECT_EQ(panels.chooseTemplate(), other);
    EXPECT_EQ(FilePanelService::readChosen(other, Document::modeTemplate), QByteArray("template bytes"));
    // A link the user picked leads to what it names.
    const QString link = folder + QStringLiteral("/link.quorvelmode");
    ASSERT_TRUE(QFile::link(other, link));
    EXPECT_EQ(FilePanelService::readChosen(link, Document::modeTemplate), QByteArray("template bytes"));
}

TEST(FilePanelService, FailuresAreThrownAndLeaveFilesAsTheyWere)
{
    const QString folder = QuorvelTest::homeDirectory();
    ScriptedFilePanelService panels;
    // The parent folder does not exist, and a save must report that instead of creating it.
    panels.answers = { folder + QStringLiteral("/missing/x.quorvelmode") };
    EXPECT_THROW(panels.saveTemplate("bytes", QStringLiteral("x.quorvelmode")), FileError);
    EXPECT_THROW(FilePanelService::readChosen(folder + QStringLiteral("/absent"), Document::backup), FileError);

    // Oversized files are refused by size, before they are read, with the format's own error.
    const QString huge = folder + QStringLiteral("/huge");
    // One byte over the backup limit. The file is sparse, so its size is real to the reader while
    // it takes up almost no disk space.
    QuorvelTest::plant(huge, QuorvelTest::Planted::sparseFile, EncryptedBackupService::largestFile + 1);
    EXPECT_THROW(FilePanelService::readChosen(huge, Document::backup), BackupError);
    // The same file is resized to sit one byte over the template limit, which has its own error
    // type.
    ASSERT_TRUE(QFile::resize(huge, ModeTemplateService::largestFile + 1));
    EXPECT_THROW(FilePanelService::readChosen(huge, Document::modeTemplate), ModeTemplateError);
    // Exactly at the limit is still accepted, so the bound is inclusive, and the whole file must
    // come back.
    ASSERT_TRUE(QFile::resize(huge, ModeTemplateService::largestFile));
    EXPECT_EQ(FilePanelService::readChosen(huge, Document::modeTemplate).size(), ModeTemplateService::largestFile);
}

// The open panels offer any file, and a pipe, a device or a folder can stand under any name: none
// is opened for reading, so none keeps the reader waiting or streams without end.
TEST(FilePanelService, OnlyRegularFilesAreReadAndNothingElseIsWaitedFor)
{
    const QString folder = QuorvelTest::homeDirectory();
    // Each row builds its path only when the loop calls make, so the pipe and the link are planted
    // just before they are tried.
    const struct {
        const char *name;
        std::function<QString()> make;
    } rows[] = {
        { "a pipe nobody writes to",
            [&]() -> QString {
                QuorvelTest::plant(folder + QStringLiteral("/pipe"), QuorvelTest::Planted::pipe);
                return folder + QStringLiteral("/pipe");
            } },
        { "a link to /dev/zero",
            [&]() -> QString {
                QuorvelTest::plant(folder + QStringLiteral("/zero"), QuorvelTest::Planted::linkToDevZero);
                return folder + QStringLiteral("/zero");
            } },
        { "a device", [] { return QStringLiteral("/dev/null"); } },
        { "a folder", [&] { return folder; } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = row.make();
        for (const Document document : { Document::backup, Document::modeTemplate })
            EXPECT_THROW(FilePanelService::readChosen(path, document), NotRegularFileError);
        // The loop above has already shown that this call throws; it is repeated to look at the
        // message, which must name the chosen path.
        try {
            FilePanelService::readChosen(path, Document::backup);
        } catch (const NotRegularFileError &error) {
            EXPECT_EQ(error.description(),
                QStringLiteral("Не удалось обработать файл «%1»: это не обычный файл, а канал, устройство, папка или "
                               "ссылка")
                    .arg(path));
        }
    }
}

} // namespace
