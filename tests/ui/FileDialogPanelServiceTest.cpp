/*
 * Tests the file dialogs at two levels. Some tests apply a panel's settings to a QFileDialog of
 * their own and inspect the result; the others call the service as the program does and let
 * answerNextDialog play the user. The service's calls return only when their dialog has closed, so
 * each answer has to be queued before the call it belongs to. Files and folders are created under
 * the test's home directory.
 */
#include "ui/FileDialogPanelService.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace Quorvel;

namespace {

TEST(FileDialogPanelService, DialogsCarryThePanelsSettings)
{
    // A save panel must accept a name that does not exist yet, hence AnyFile; a panel that reads
    // must insist on an existing file.
    const struct {
        FilePanelSettings settings;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
    } cases[] = {
        { FilePanelService::saveBackupSettings(QStringLiteral("Quorvel.quorvelbackup")), QFileDialog::AcceptSave,
            QFileDialog::AnyFile },
        { FilePanelService::readBackupSettings(), QFileDialog::AcceptOpen, QFileDialog::ExistingFile },
        { FilePanelService::saveTemplateSettings(QStringLiteral("Работа.quorvelmode")), QFileDialog::AcceptSave,
            QFileDialog::AnyFile },
        { FilePanelService::readTemplateSettings(), QFileDialog::AcceptOpen, QFileDialog::ExistingFile },
        { FilePanelService::chooseImageSettings(), QFileDialog::AcceptOpen, QFileDialog::ExistingFile },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.settings.title.toStdString());
        QFileDialog dialog;
        // Qt's own widget dialog is used, so the checks do not depend on the platform's file
        // picker.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        FileDialogPanelService::configure(dialog, each.settings, QuorvelTest::homeDirectory());
        EXPECT_EQ(dialog.windowTitle(), each.settings.title);
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(dialog.acceptMode(), each.acceptMode);
        EXPECT_EQ(dialog.fileMode(), each.fileMode);
        EXPECT_EQ(dialog.nameFilters(), each.settings.nameFilters);
        EXPECT_EQ(dialog.defaultSuffix(), each.settings.defaultSuffix);
        // The two flags are opposites: Qt's ReadOnly option takes away the creation of folders, so
        // it must be set exactly when the panel does not allow that.
        EXPECT_EQ(dialog.testOption(QFileDialog::ReadOnly), !each.settings.canCreateFolders);
        if (each.acceptMode == QFileDialog::AcceptSave) {
            // The leading slash makes the whole file name count, so "old-Quorvel.quorvelbackup"
            // would not pass for "Quorvel.quorvelbackup". With nothing selected, value(0) is an
            // empty string and the check fails in the ordinary way.
            EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith(QLatin1Char('/') + each.settings.suggestedName));
        }
    }
}

// Answers the next modal file dialog as a user would, once it is shown.
void answerNextDialog(const std::function<void(QFileDialog &)> &answer)
{
    // A zero timer fires only once an event loop runs, and here that is the loop of the dialog
    // itself. The answer is captured by copy because this function has returned by then.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // ASSERT leaves just this lambda, which keeps a null dialog from reaching the answer.
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

TEST(FileDialogPanelService, SavesWhereTheUserChoseAndCancelsCleanly)
{
    FileDialogPanelService panels;
    const QString folder = QuorvelTest::homeDirectory();

    answerNextDialog([&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Экспорт шаблона Quorvel"));
        dialog.setDirectory(folder);
        dialog.selectFile(folder + QStringLiteral("/Работа.quorvelmode"));
        // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so
        // the file dialog's own version still runs through the cast.
        static_cast<QDialog &>(dialog).accept();
    });
    EXPECT_EQ(panels.saveTemplate("{}", QStringLiteral("Работа.quorvelmode")),
        folder + QStringLiteral("/Работа.quorvelmode"));
    // The returned path alone would not show that the service wrote the bytes it was given.
    EXPECT_EQ(QuorvelTest::readFile(folder + QStringLiteral("/Работа.quorvelmode")), QByteArray("{}"));

    answerNextDialog([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(panels.chooseBackup().has_value());
}

// Every dialog opens in the home folder, not in the folder the program was started from, and then
// in the folder of the file last chosen in any of them; a cancelled dialog changes nothing, and a
// folder removed since gives way to the home folder again.
TEST(FileDialogPanelService, DialogsOpenAtHomeThenWhereTheLastFileWasChosen)
{
    const QString home = QuorvelTest::homeDirectory();
    // The working directory is deliberately different from the home folder; otherwise a dialog
    // opening in the working directory would look correct.
    const QString started = home + QStringLiteral("/started-here");
    const QString exports = home + QStringLiteral("/exports");
    ASSERT_TRUE(QDir().mkpath(started));
    ASSERT_TRUE(QDir().mkpath(exports));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started));
    // The working directory belongs to the whole process, so it is restored even when an ASSERT
    // leaves the test early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    FileDialogPanelService panels;
    QStringList openedIn;
    const auto answer = [&](std::function<void(QFileDialog &)> then) {
        answerNextDialog([&openedIn, then](QFileDialog &dialog) {
            // Recorded before the answer runs, because selecting a file by its full path can move
            // the dialog to that file's folder.
            openedIn.append(dialog.directory().absolutePath());
            then(dialog);
        });
    };

    answer([&](QFileDialog &dialog) {
        dialog.selectFile(exports + QStringLiteral("/Quorvel.quorvelbackup"));
        static_cast<QDialog &>(dialog).accept();
    });
    // Everything after this relies on a file having been chosen in exports, so a failure here ends
    // the test.
    ASSERT_TRUE(panels.saveBackup("sealed", QStringLiteral("Quorvel.quorvelbackup")).has_value());
    answer([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(panels.chooseTemplate().has_value());
    answer([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(panels.chooseBackup().has_value());
    // The remembered folder disappears between two dialogs, so the next one cannot open there.
    ASSERT_TRUE(QDir(exports).removeRecursively());
    answer([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(panels.chooseImage().has_value());

    // The save dialog opens at home and picks a file in exports; the template dialog opens in
    // exports and is cancelled; the backup dialog still opens in exports; after the removal the
    // image dialog is back at home.
    EXPECT_EQ(openedIn, (QStringList { home, exports, exports, home }));
}

TEST(FileDialogPanelService, TheImagePanelOffersImagesInAnyLetterCase)
{
    const QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The files stay empty, since the listing is filtered by name. The last two must not be
    // offered.
    for (const char *name : { "a.png", "b.PNG", "c.Jpg", "d.JPEG", "e.svg", "f.SVG", "notes.txt", "g.gif" }) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FileDialogPanelService::configure(dialog, FilePanelService::chooseImageSettings(), folder);
    // The model is a child of Qt's widget dialog, which is why the native one is switched off
    // above.
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    dialog.setDirectory(folder);
    // Files that do not match are left out of the listing (or disabled, where the style does that).
    const QModelIndex parent = model->index(folder);
    const auto offered = [&] {
        QStringList names;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (model->flags(index).testFlag(Qt::ItemIsEnabled))
                names.append(model->fileName(index));
        }
        // Sorting makes the comparison independent of the order in which the model lists its rows.
        names.sort();
        return names;
    };
    const QStringList images = { QStringLiteral("a.png"), QStringLiteral("b.PNG"), QStringLiteral("c.Jpg"),
        QStringLiteral("d.JPEG"), QStringLiteral("e.svg"), QStringLiteral("f.SVG") };
    // QFileSystemModel reads folders in the background, so the rows arrive some time after
    // setDirectory; the listing is polled until it matches or the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered() == images; })) << offered().join(' ').toStdString();
}

} // namespace
