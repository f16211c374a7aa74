/*
 * Checks how a picture chosen by the user becomes the stored icon of a tab. Each test writes or
 * plants a source in the home directory, passes it to CustomIconStore::store with the target
 * folder and base name, and then looks at the returned path and the folder's contents. The refusal
 * tests also check that a failed call leaves what was there before untouched.
 */
#include "storage/CustomIconStore.h"

#include "platform/AtomicFile.h"

#include "FileMode.h"
#include "PlantedFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace Quorvel;

namespace {

const QString tabName = QStringLiteral("6F1C0D8E-3C2B-4F7A-9E51-2B7D0C4A8E13");

// The members hold paths only; the icon folder is not created here, so the tests can see store()
// create it or put something else in its place first.
class CustomIconStoreTest : public ::testing::Test {
protected:
    QString home = QuorvelTest::homeDirectory();
    QString folder = CustomIconStore::defaultFolder();

    // The bytes need not be a real image: the tests store plain text such as "one" as a .png, so
    // the accepted type follows from the name.
    QString picture(const QString &name, const QByteArray &bytes)
    {
        const QString path = home + QLatin1Char('/') + name;
        AtomicFile::write(path, bytes);
        return path;
    }

    // Hidden files are listed too, so a dot-named temporary file left behind by a copy would break
    // the comparisons. Sorting by name gives the expected lists a fixed order.
    QStringList icons() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(CustomIconStoreTest, CopiesUnderTheBaseNameWithTheExtensionInLowerCase)
{
    const QString first = CustomIconStore::store(picture(QStringLiteral("Logo.PNG"), "one"), folder, tabName);
    EXPECT_EQ(first, folder + QLatin1Char('/') + tabName + QStringLiteral(".png"));
    EXPECT_EQ(QuorvelTest::readFile(first), QByteArray("one"));
    // The folder and the copy are open to their owner alone, whatever mode the source picture had.
    EXPECT_EQ(QuorvelTest::modeOf(folder), 0700u);
    EXPECT_EQ(QuorvelTest::modeOf(first), 0600u);

    // The same type again replaces the file under the same path.
    EXPECT_EQ(CustomIconStore::store(picture(QStringLiteral("other.png"), "two"), folder, tabName), first);
    EXPECT_EQ(QuorvelTest::readFile(first), QByteArray("two"));
    EXPECT_EQ(icons(), QStringList { tabName + QStringLiteral(".png") });

    // Another type is another file; the earlier one stays beside it.
    const QString vector = CustomIconStore::store(picture(QStringLiteral("v.Svg"), "<svg/>"), folder, tabName);
    EXPECT_EQ(vector, folder + QLatin1Char('/') + tabName + QStringLiteral(".svg"));
    EXPECT_EQ(QuorvelTest::modeOf(vector), 0600u);
    EXPECT_EQ(icons(), (QStringList { tabName + QStringLiteral(".png"), tabName + QStringLiteral(".svg") }));

    // Other callers name their copies themselves.
    const QString onboarding = QStringLiteral("onboarding-") + tabName;
    EXPECT_EQ(CustomIconStore::store(picture(QStringLiteral("p.JPEG"), "jpeg"), folder, onboarding),
        folder + QLatin1Char('/') + onboarding + QStringLiteral(".jpeg"));
}

TEST_F(CustomIconStoreTest, PickingTheCurrentIconAgainKeepsIt)
{
    const QString current = CustomIconStore::store(picture(QStringLiteral("a.png"), "icon"), folder, tabName);
    ASSERT_EQ(::symlink(QFile::encodeName(current).constData(), QFile::encodeName(home + "/link.png").constData()), 0);

    // Three spellings of one file: its own path, a detour through "..", and a symbolic link.
    // Comparing path strings would recognise just the first, and emptying the target before
    // reading the source would lose the icon.
    const QStringList sameFile
        = { current, folder + QStringLiteral("/../CustomIcons/") + tabName + QStringLiteral(".png"),
              home + QStringLiteral("/link.png") };
    for (const QString &source : sameFile) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(CustomIconStore::store(source, folder, tabName), current);
        EXPECT_EQ(QuorvelTest::readFile(current), QByteArray("icon"));
    }
}

TEST_F(CustomIconStoreTest, RefusedSourcesLeaveTheEarlierIcon)
{
    const QString earlier = CustomIconStore::store(picture(QStringLiteral("a.png"), "earlier"), folder, tabName);

    const QString pipe = home + QStringLiteral("/pipe.png");
    // Opening a pipe for reading can block until a writer appears, and /dev/zero never ends, so a
    // store that simply read its source would hang here instead of failing.
    QuorvelTest::plant(pipe, QuorvelTest::Planted::pipe);
    const QString device = home + QStringLiteral("/zero.png");
    QuorvelTest::plant(device, QuorvelTest::Planted::linkToDevZero);
    const QString directory = home + QStringLiteral("/folder.png");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString huge = home + QStringLiteral("/huge %1.png"); // a place marker in the name stays text
    // One byte over the bound is the smallest size to be refused. The file is sparse, so it takes
    // up hardly any disk space.
    QuorvelTest::plant(huge, QuorvelTest::Planted::sparseFile, CustomIconStore::maxImageBytes + 1, "big");

    const struct {
        QString source;
        QString reason;
    } cases[] = {
        { pipe, QStringLiteral("не обычный файл") },
        { device, QStringLiteral("не обычный файл") },
        { directory, QStringLiteral("не обычный файл") },
        { huge, QStringLiteral("«") + huge + QStringLiteral("» больше 8 МБ") },
        { home + QStringLiteral("/missing.png"), QStringLiteral("не читается") },
        { picture(QStringLiteral("notes.txt"), "text"), QStringLiteral("PNG, JPEG или SVG") },
        { picture(QStringLiteral("no-extension"), "data"), QStringLiteral("PNG, JPEG или SVG") },
    };
    // The text and extensionless sources exist and are readable, so their refusal comes from the
    // name. Another exception type would not be caught below and would fail the test.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.source.toStdString());
        try {
            CustomIconStore::store(each.source, folder, tabName);
            ADD_FAILURE() << "stored";
        } catch (const CustomIconError &error) {
            EXPECT_TRUE(error.description().contains(each.reason)) << error.description().toStdString();
        }
        // Checked after each case, so the report names the source that damaged the earlier icon or
        // left an extra file.
        EXPECT_EQ(QuorvelTest::readFile(earlier), QByteArray("earlier"));
        EXPECT_EQ(icons(), QStringList { tabName + QStringLiteral(".png") });
    }
}

TEST_F(CustomIconStoreTest, AFileOfExactlyTheBoundIsCopied)
{
    const QString full = home + QStringLiteral("/full.png");
    QuorvelTest::plant(full, QuorvelTest::Planted::sparseFile, CustomIconStore::maxImageBytes, "start");
    const QString copy = CustomIconStore::store(full, folder, tabName);
    // The bound itself is allowed: maxImageBytes is accepted, maxImageBytes + 1 is refused above.
    EXPECT_EQ(QFileInfo(copy).size(), CustomIconStore::maxImageBytes);
}

TEST_F(CustomIconStoreTest, AFileWhereTheFolderBelongsIsAnError)
{
    // Only the parent is created, so the folder's own path is free to be taken by a regular file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    AtomicFile::write(folder, "not a folder");
    EXPECT_THROW(CustomIconStore::store(picture(QStringLiteral("a.png"), "icon"), folder, tabName), CustomIconError);
    EXPECT_EQ(QuorvelTest::readFile(folder), QByteArray("not a folder"));
}

TEST_F(CustomIconStoreTest, AFolderWhereTheCopyBelongsIsAnError)
{
    // mkpath creates the icon folder along with a directory bearing the copy's exact name, so the
    // folder is usable and just the final write can fail.
    const QString blocked = folder + QLatin1Char('/') + tabName + QStringLiteral(".png");
    ASSERT_TRUE(QDir().mkpath(blocked));
    try {
        CustomIconStore::store(picture(QStringLiteral("a.png"), "icon"), folder, tabName);
        ADD_FAILURE() << "stored";
    } catch (const CustomIconError &error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("не удалось записать")));
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

} // namespace
