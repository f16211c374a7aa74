/*
 * Exports modes to template files and restores them, checking that the round trip changes only
 * what it must and that unsuitable files are refused. The tests share a fixture whose service
 * reads the time from a manual clock and accepts icons from a folder under the test home
 * directory. A sample mode is exported, in some tests altered as JSON, and handed to restore. An
 * unsuitable file or an oversized export ends in an exception, while an icon path outside the
 * folder is merely dropped and the rest of the mode still comes back.
 */
#include "SampleLibrary.h"

#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "storage/ModeTemplateService.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quorvel;

namespace {

class ModeTemplates : public testing::Test {
protected:
    ManualClock clock { QuorvelTest::at(11, 45) };
    QString icons = QuorvelTest::homeDirectory() + QStringLiteral("/.local/share/Quorvel/CustomIcons");
    // Must stay below the clock and the icon path: members are initialised in declaration order,
    // and this one is built from both.
    ModeTemplateService service { clock, icons };

    // Gives the archived second mode, which has no tabs, the two tabs of the first. The result has
    // a parent, the archived flag, a shortcut and sleeping tabs with browser ids, so the fields
    // restore resets do not already hold their reset values. Ids are random on each call, so a
    // test has to keep one result to compare against.
    WorkMode archivedSubMode() const
    {
        const PersistedState library = QuorvelTest::sampleLibrary();
        WorkMode mode = library.modes[1];
        mode.tabs = library.modes[0].tabs;
        return mode;
    }

    // Starts from a valid export and lets the caller alter its top-level object, so a case differs
    // from an accepted file by that change alone.
    QByteArray archive(const std::function<void(QJsonObject &)> &change) const
    {
        QJsonObject object = QJsonDocument::fromJson(service.exportTemplate(archivedSubMode())).object();
        change(object);
        return QJsonDocument(object).toJson();
    }
};

TEST_F(ModeTemplates, ExportWritesFormatTimeAndTheModeUnchanged)
{
    const WorkMode mode = archivedSubMode();
    const QByteArray file = service.exportTemplate(mode);
    EXPECT_TRUE(file.startsWith("{\n")) << "pretty-printed";
    EXPECT_LT(file.indexOf("\"exportedAt\""), file.indexOf("\"formatVersion\"")) << "keys sorted";
    EXPECT_LT(file.indexOf("\"formatVersion\""), file.indexOf("\"mode\""));
    const QJsonObject object = QJsonDocument::fromJson(file).object();
    EXPECT_EQ(object.value(QStringLiteral("formatVersion")).toInt(), 1);
    EXPECT_EQ(object.value(QStringLiteral("exportedAt")).toString(), QStringLiteral("2025-03-01T11:45:00Z"));
    EXPECT_EQ(fromJson<WorkMode>(object.value(QStringLiteral("mode"))), mode);
}

// A template that import would refuse is not written at all: the user hears why instead of
// finding later that the file cannot be opened.
TEST_F(ModeTemplates, ExportRefusesATemplateLargerThanImportAccepts)
{
    WorkMode mode = archivedSubMode();
    mode.name.clear();
    // With the name empty this is the size of everything else. An x takes one byte in the JSON and
    // needs no escaping, so a name of largestFile - base characters makes the file exactly
    // largestFile bytes long.
    const qint64 base = service.exportTemplate(mode).size();
    mode.name = QString(ModeTemplateService::largestFile - base, u'x');
    EXPECT_EQ(service.exportTemplate(mode).size(), ModeTemplateService::largestFile) << "at the bound it is written";

    mode.name.append(u'x');
    try {
        service.exportTemplate(mode);
        FAIL() << "a template past the bound was exported";
    } catch (const ModeTemplateTooLargeError &error) {
        EXPECT_EQ(error.size(), ModeTemplateService::largestFile + 1);
        // One byte past 64 is reported as 65: the size is rounded up, since a rounded-down 64
        // would seem to fit the limit.
        EXPECT_EQ(error.description(),
            QStringLiteral("Шаблон занял бы 65 МБ, а Quorvel открывает шаблоны не больше 64 МБ. Уберите из режима "
                           "лишние вкладки."));
    }
}

TEST_F(ModeTemplates, RestoreChangesExactlyTheSixFieldsAndFreshensTabs)
{
    const WorkMode original = archivedSubMode();
    const QByteArray file = service.exportTemplate(original);
    // Separates the time of export, 11:45, from that of restore, so updatedAt has to come out as
    // 11:50 and neither as the export time nor as the sample's own 9:30.
    clock.advance(std::chrono::minutes(5));
    const WorkMode first = service.restore(file);
    const WorkMode second = service.restore(file);

    WorkMode expected = original;
    // New ids cannot be predicted, so they are copied from the result to let the whole-mode
    // comparison cover the other fields; the EXPECT_NE checks then show that they are really new.
    expected.id = first.id;
    expected.shortcut = QStringLiteral("—");
    expected.isArchived = false;
    expected.parentModeID.reset();
    expected.updatedAt = QuorvelTest::at(11, 50);
    // Stops the test here on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(first.tabs.size(), original.tabs.size());
    for (qsizetype index = 0; index < expected.tabs.size(); ++index) {
        expected.tabs[index].id = first.tabs[index].id;
        expected.tabs[index].browserNativeID.reset();
        expected.tabs[index].isSleeping = false;
        EXPECT_NE(first.tabs[index].id, original.tabs[index].id);
        EXPECT_NE(first.tabs[index].id, second.tabs[index].id);
    }
    EXPECT_EQ(first, expected);
    EXPECT_NE(first.id, original.id);
    EXPECT_NE(first.id, second.id);

    WorkMode empty = original;
    empty.tabs.clear();
    EXPECT_TRUE(service.restore(service.exportTemplate(empty)).tabs.isEmpty());
}

TEST_F(ModeTemplates, RefusesAnythingButAFormatOneArchive)
{
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {
        { "not JSON", "not a template" },
        { "an array", "[]" },
        { "empty", "" },
        { "format 2", archive([](QJsonObject &o) { o[QStringLiteral("formatVersion")] = 2; }) },
        { "format 0", archive([](QJsonObject &o) { o[QStringLiteral("formatVersion")] = 0; }) },
        { "format as text", archive([](QJsonObject &o) { o[QStringLiteral("formatVersion")] = QStringLiteral("1"); }) },
        { "format missing", archive([](QJsonObject &o) { o.remove(QStringLiteral("formatVersion")); }) },
        { "time missing", archive([](QJsonObject &o) { o.remove(QStringLiteral("exportedAt")); }) },
        { "time with a fraction", archive([](QJsonObject &o) {
             o[QStringLiteral("exportedAt")] = QStringLiteral("2025-03-01T11:45:00.5Z");
         }) },
        { "mode missing", archive([](QJsonObject &o) { o.remove(QStringLiteral("mode")); }) },
        { "mode without a name", archive([](QJsonObject &o) {
             // toObject() returns a copy, so the shortened mode has to be stored back into the
             // archive to take effect.
             QJsonObject mode = o[QStringLiteral("mode")].toObject();
             mode.remove(QStringLiteral("name"));
             o[QStringLiteral("mode")] = mode;
         }) },
        { "larger than 64 MiB", QByteArray(ModeTemplateService::largestFile + 1, ' ') },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        try {
            service.restore(each.file);
            // Unlike FAIL(), this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "restored";
        } catch (const ModeTemplateError &error) {
            EXPECT_EQ(error.description(), QStringLiteral("Файл не является совместимым шаблоном Quorvel."));
            EXPECT_EQ(int(error.code()), 0);
        }
    }
    // An unknown key is tolerated, which also shows that re-encoding in archive() is not what gets
    // the cases above refused.
    EXPECT_NO_THROW(service.restore(archive([](QJsonObject &o) { o[QStringLiteral("extra")] = QJsonArray { 1, 2 }; })));
}

TEST_F(ModeTemplates, KeepsOnlyIconPathsInsideTheCustomIconsFolder)
{
    ASSERT_TRUE(QDir().mkpath(icons + QStringLiteral("/sub")));
    const QString outside = QuorvelTest::homeDirectory() + QStringLiteral("/secret.png");
    QFile(outside).open(QIODevice::WriteOnly);
    QFile(icons + QStringLiteral("/sub/mine.png")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside, icons + QStringLiteral("/link.png")));
    // Makes escape/secret.png reach the outside file through a folder link, although its text
    // begins with the icon folder.
    ASSERT_TRUE(QFile::link(QuorvelTest::homeDirectory(), icons + QStringLiteral("/escape")));
    // Has to follow mkpath, as canonicalFilePath() returns an empty string for a path that does
    // not exist.
    const QString canonicalIcons = QFileInfo(icons).canonicalFilePath();

    const struct {
        const char *name;
        QString path;
        // The path expected after restore, or nullopt where it must be dropped. For example,
        // sub/../../../secret.png leaves CustomIcons and ends two folders above it, and
        // CustomIconsOther/x.png shares the folder's prefix as text without being inside it.
        std::optional<QString> kept;
    } cases[] = {
        { "an icon of ours", icons + QStringLiteral("/sub/mine.png"),
            canonicalIcons + QStringLiteral("/sub/mine.png") },
        { "ours, not there yet", icons + QStringLiteral("/later.png"), canonicalIcons + QStringLiteral("/later.png") },
        { "a file elsewhere", outside, std::nullopt },
        { "a system file", QStringLiteral("/etc/passwd"), std::nullopt },
        { "climbing out with ..", icons + QStringLiteral("/sub/../../../secret.png"), std::nullopt },
        { "climbing out of a missing folder", icons + QStringLiteral("/none/../../secret.png"), std::nullopt },
        { "a link inside pointing out", icons + QStringLiteral("/link.png"), std::nullopt },
        { "through a linked folder", icons + QStringLiteral("/escape/secret.png"), std::nullopt },
        { "the folder itself", icons, std::nullopt },
        { "a sibling with the same prefix", icons + QStringLiteral("Other/x.png"), std::nullopt },
        { "relative", QStringLiteral("CustomIcons/x.png"), std::nullopt },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        WorkMode mode = archivedSubMode();
        mode.customIconPath = each.path;
        // The same path goes on the mode and on one tab, as both carry an icon; the other tab has
        // none and must stay that way.
        mode.tabs[1].customIconPath = each.path;
        const WorkMode restored = service.restore(service.exportTemplate(mode));
        EXPECT_EQ(restored.customIconPath, each.kept);
        EXPECT_EQ(restored.tabs[1].customIconPath, each.kept);
        EXPECT_EQ(restored.tabs[1].url, mode.tabs[1].url);
        EXPECT_EQ(restored.tabs[0].customIconPath, std::nullopt);
    }

    // Nothing of the folder exists yet, right up to the root: the path still comes out as written.
    const QString unmade = QStringLiteral("/quorvel-unmade-folder/CustomIcons");
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/quorvel-unmade-folder")));
    WorkMode mode = archivedSubMode();
    mode.customIconPath = unmade + QStringLiteral("/x.png");
    // A second service with a different icon folder does the restoring, so the path is judged
    // against the folder of the service that restores, not the one that exported.
    EXPECT_EQ(ModeTemplateService(clock, unmade).restore(service.exportTemplate(mode)).customIconPath,
        unmade + QStringLiteral("/x.png"));
}

} // namespace
