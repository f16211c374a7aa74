// The application object with a real store: requests that arrive before the library is read wait
// for it and are then carried out once, in order; files opened with Quorvel are imported.

#include "GatedRepository.h"
#include "QuorvelApplication.h"
#include "StoreHarness.h"

#include "core/library/LibraryState.h"
#include "platform/ApplicationInstance.h"
#include "storage/EncryptedBackupService.h"
#include "storage/ModeTemplateService.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MenuBarContent.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

struct Application {
    RecordingLauncher launcher;
    FakeWindowSystem windows;
    ApplicationInstance instance;
    std::unique_ptr<QuorvelApplication> application;

    // repository: the state file's own when left empty.
    explicit Application(std::unique_ptr<StateRepository> repository = {})
    {
        PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
        library.selectedBrowser = BrowserKind::chromium;
        writeSealedState(library);
        Preferences preferences;
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));

        AppStoreServices services;
        services.repository = std::move(repository);
        services.launcher = &launcher;
        services.windowSystem = &windows;
        services.discoverBrowsers = [](BrowserKind selected) {
            QList<BrowserConnection> found;
            for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>()) {
                BrowserConnection connection;
                connection.kind = kind.value;
                connection.isSelected = kind.value == selected;
                // None installed: the switch a link asks for ends in the store's message, which
                // shows when and how often it ran without starting any program.
                connection.isInstalled = false;
                found.append(connection);
            }
            return found;
        };
        application = std::make_unique<QuorvelApplication>(instance, std::move(services));
    }
};

QJsonObject link(const QString &url)
{
    return QJsonObject { { QStringLiteral("url"), url } };
}

} // namespace

TEST(Application, LinksThatArriveBeforeTheLibraryIsReadAreCarriedOutOnceAfterwards)
{
    // The reading begins with the application object: held until the links are in.
    auto gate = std::make_shared<LoadGate>();
    Application fixture(
        std::make_unique<GatedRepository>(gate, std::make_unique<JSONStateRepository>(JSONStateRepository::create())));
    AppStore &store = fixture.application->store();
    QStringList messages;
    QObject::connect(&store, &AppStore::toastChanged, [&] { messages.append(store.toast()); });
    fixture.application->deliver(link(QStringLiteral("quorvel://CONTINUE")));
    fixture.application->deliver(link(QStringLiteral("quorvel://other")));
    fixture.application->deliver(link(QStringLiteral("http://continue")));
    EXPECT_FALSE(store.libraryState().isBootstrapped());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(fixture.application->mainWindow().shell()->state(), MainShellView::State::loading);

    fixture.application->start();
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return store.libraryState().isBootstrapped() && !messages.isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(messages, QStringList { QStringLiteral("Выбранный браузер не установлен") })
        << "the continue link once; the other two do nothing";
    EXPECT_TRUE(fixture.launcher.launches.isEmpty());
    EXPECT_EQ(fixture.application->mainWindow().shell()->state(), MainShellView::State::working);
}

// The library is read from the moment the application object is made, while its windows are
// built: read before the window is even shown, the rest of the start still follows.
TEST(Application, ALibraryReadBeforeTheWindowIsShownStillStartsTheRest)
{
    Application fixture;
    AppStore &store = fixture.application->store();
    ASSERT_TRUE(waitUntil([&] { return store.libraryState().isBootstrapped(); }))
        << "the reading began with the object";
    EXPECT_FALSE(fixture.application->toolbar());
    fixture.application->start();
    EXPECT_TRUE(waitUntil([&] { return fixture.application->toolbar() != nullptr; }));
    EXPECT_EQ(fixture.application->mainWindow().shell()->state(), MainShellView::State::working);
}

TEST(Application, TheWindowKeepsDrawingWhileTheKeyringWaits)
{
    auto gate = std::make_shared<LoadGate>();
    Application fixture(
        std::make_unique<GatedRepository>(gate, std::make_unique<JSONStateRepository>(JSONStateRepository::create())));
    AppStore &store = fixture.application->store();
    fixture.application->start();
    ASSERT_TRUE(waitUntil([&] { return gate->loads == 1; }));

    // The event loop turns and the loading view is up while the keyring has not answered yet.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_FALSE(gate->returned) << "the main thread waited for the keyring";
    EXPECT_EQ(fixture.application->mainWindow().shell()->state(), MainShellView::State::loading);
    fixture.application->deliver(link(QStringLiteral("quorvel://continue")));

    QStringList messages;
    QObject::connect(&store, &AppStore::toastChanged, [&] { messages.append(store.toast()); });
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return store.libraryState().isBootstrapped() && fixture.application->toolbar(); }));
    EXPECT_EQ(fixture.application->mainWindow().shell()->state(), MainShellView::State::working);
    EXPECT_TRUE(waitUntil([&] { return messages.contains(QStringLiteral("Выбранный браузер не установлен")); }))
        << "the link that came meanwhile is carried out";
}

namespace {

// Ready for the keyboard: shown, the library read, the main window active.
void started(Application &fixture)
{
    fixture.application->start();
    ASSERT_TRUE(waitUntil([&] { return fixture.application->store().libraryState().isBootstrapped(); }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.application->mainWindow()));
}

// Runs the event loop with act() as its first step; true when the application quit by itself
// (a generous bound stops the loop otherwise).
bool quitsOn(const std::function<void()> &act)
{
    QTimer::singleShot(0, act);
    QTimer bound; // ends with this call, so it cannot stop a later loop
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    bound.start(30000);
    return QCoreApplication::exec() == 0;
}

} // namespace

// Ctrl+, opens the settings window over the main window it belongs to, and brings the same window
// back to the front when it is pressed again, minimised or not.
TEST(Application, CtrlCommaOpensTheSettingsWindowAboveTheMainWindow)
{
    Application fixture;
    started(fixture);
    MainWindow &main = fixture.application->mainWindow();
    QTest::keyClick(&main, Qt::Key_Comma, Qt::ControlModifier);
    QPointer<QWidget> settings = fixture.application->settingsWindow();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings.data()));
    ASSERT_TRUE(settings->windowHandle());
    EXPECT_EQ(settings->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_TRUE(settings->isWindow());

    settings->showMinimized();
    main.present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(fixture.application->settingsWindow(), settings.data()) << "the same window, not a second";
    EXPECT_FALSE(settings->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(settings.data()));
}

// Ctrl+Q ends the application from the main window and from the settings window, as the tray's
// "Выйти из Quorvel" does.
TEST(Application, CtrlQQuitsFromEveryWindowAsTheTraysItemDoes)
{
    const auto fromMainWindow = [](Application &fixture) {
        QTest::keyClick(&fixture.application->mainWindow(), Qt::Key_Q, Qt::ControlModifier);
    };
    const auto fromSettings = [](Application &fixture) {
        fixture.application->presentSettings();
        QWidget *settings = fixture.application->settingsWindow();
        if (!QTest::qWaitForWindowActive(settings))
            ADD_FAILURE() << "the settings window did not become active";
        QTest::keyClick(settings, Qt::Key_Q, Qt::ControlModifier);
    };
    const auto fromTray = [](Application &fixture) {
        QMenu *menu = fixture.application->trayContent().menu();
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Выйти из Quorvel"))
                action->trigger();
        }
    };
    const std::pair<const char *, std::function<void(Application &)>> ways[]
        = { { "main window", fromMainWindow }, { "settings window", fromSettings }, { "tray", fromTray } };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        Application fixture;
        started(fixture);
        EXPECT_TRUE(quitsOn([&] { way(fixture); }));
    }
}

// Qt's own texts speak Russian like the rest of the interface.
TEST(Application, StockDialogButtonsReadInRussian)
{
    Application fixture;
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

namespace {

QString writtenFile(const QString &name, const QByteArray &bytes)
{
    const QString path = homeDirectory() + QStringLiteral("/Загрузки/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    return path;
}

QJsonObject opening(const QString &path)
{
    return QJsonObject { { QStringLiteral("open"), path } };
}

QStringList modeNames(const PersistedState &library)
{
    QStringList names;
    for (const WorkMode &mode : library.modes)
        names.append(mode.name);
    return names;
}

// The passphrase question over the main window, once it is up.
QInputDialog *passphraseQuestion(Application &fixture)
{
    QInputDialog *asked = nullptr;
    waitUntil([&] {
        for (QInputDialog *dialog : fixture.application->mainWindow().findChildren<QInputDialog *>()) {
            if (dialog->isVisible())
                asked = dialog;
        }
        return asked != nullptr;
    });
    return asked;
}

} // namespace

// A mode template opened with Quorvel, before or after the library is read, is imported as the
// modes page imports one: appended, saved and told.
TEST(Application, AModeTemplateOpenedWithQuorvelIsImported)
{
    WorkMode shared = twoModeLibrary(QDateTime::currentDateTimeUtc(), QStringLiteral("Из шаблона")).modes.front();
    const QString path
        = writtenFile(QStringLiteral("Из шаблона.quorvelmode"), ModeTemplateService().exportTemplate(shared));
    Application fixture;
    AppStore &store = fixture.application->store();
    fixture.application->deliver(opening(path));
    started(fixture);
    ASSERT_TRUE(waitUntil([&] { return store.state().modes.size() == 3; }));
    EXPECT_EQ(modeNames(store.state()).last(), QStringLiteral("Из шаблона"));
    // The message comes once the writer has the library on disk.
    EXPECT_TRUE(waitUntil([&] { return store.toast() == QStringLiteral("Импортирован режим «Из шаблона»"); }))
        << qPrintable(store.toast());
    EXPECT_EQ(readStateFile().modes.size(), 3) << "saved";

    fixture.application->deliver(opening(path));
    ASSERT_TRUE(waitUntil([&] { return store.state().modes.size() == 4; }));
    EXPECT_EQ(modeNames(store.state()).last(), QStringLiteral("Из шаблона — импорт"));
}

// A backup opened with Quorvel asks for its passphrase over the main window; the library is
// replaced only by the right one, and a question cancelled changes nothing.
TEST(Application, ABackupOpenedWithQuorvelAsksForItsPassphrase)
{
    const PersistedState other = twoModeLibrary(QDateTime::currentDateTimeUtc(), QStringLiteral("Из копии"));
    const QString path = writtenFile(QStringLiteral("Quorvel-2026-12-01.quorvelbackup"),
        EncryptedBackupService().exportBackup(other, QStringLiteral("верный")));
    Application fixture;
    started(fixture);
    AppStore &store = fixture.application->store();
    const QStringList before = modeNames(store.state());

    const struct {
        const char *name;
        std::optional<QString> typed; // nothing: cancelled
        QString toast;
        QStringList modes;
    } answers[] = {
        { "cancelled", std::nullopt, QString(), before },
        { "a wrong passphrase", QStringLiteral("неверный"),
            QStringLiteral("Резервная копия повреждена или введён неверный пароль."), before },
        { "the right passphrase", QStringLiteral("верный"),
            QStringLiteral("Библиотека восстановлена из Quorvel-2026-12-01.quorvelbackup"), modeNames(other) },
    };
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer.name);
        store.dismissToast(store.toast());
        fixture.application->deliver(opening(path));
        QInputDialog *question = passphraseQuestion(fixture);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->textEchoMode(), QLineEdit::Password);
        EXPECT_TRUE(question->labelText().contains(QStringLiteral("Quorvel-2026-12-01.quorvelbackup")));
        EXPECT_EQ(modeNames(store.state()), before) << "nothing happens before the passphrase";
        if (!answer.typed) {
            question->reject();
            QTest::qWait(200);
        } else {
            question->setTextValue(*answer.typed);
            question->accept();
            EXPECT_TRUE(waitUntil([&] { return store.toast() == answer.toast; }, 60000)) << qPrintable(store.toast());
        }
        EXPECT_EQ(modeNames(store.state()), answer.modes);
    }
    EXPECT_EQ(modeNames(readStateFile()), modeNames(other));
    store.undo();
    EXPECT_EQ(modeNames(store.state()), before) << "the replaced library comes back by undo";
}

// A file that cannot be opened as what its name says gets the store's message and changes nothing.
TEST(Application, ABadFileOpenedWithQuorvelIsReportedAndChangesNothing)
{
    const struct {
        const char *name;
        QString path;
    } files[] = {
        { "a damaged template", writtenFile(QStringLiteral("damaged.quorvelmode"), QByteArray("{\"name\": 12")) },
        { "a template that is not there", homeDirectory() + QStringLiteral("/gone.quorvelmode") },
        { "a damaged backup",
            writtenFile(QStringLiteral("damaged.quorvelbackup"), QByteArray("QUORVEL2 and then nothing")) },
        { "a backup that is not there", homeDirectory() + QStringLiteral("/gone.quorvelbackup") },
    };
    Application fixture;
    started(fixture);
    AppStore &store = fixture.application->store();
    const QStringList before = modeNames(store.state());
    const QByteArray stored = stateBytes();
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        store.dismissLastError();
        store.dismissToast(store.toast());
        fixture.application->deliver(opening(file.path));
        if (file.path.endsWith(QStringLiteral(".quorvelbackup"))) {
            QInputDialog *question = passphraseQuestion(fixture);
            ASSERT_NE(question, nullptr);
            question->setTextValue(QStringLiteral("пароль"));
            question->accept();
        }
        EXPECT_TRUE(waitUntil([&] { return !store.lastError().isEmpty(); }, 60000));
        EXPECT_EQ(store.toast(), store.lastError());
        EXPECT_EQ(modeNames(store.state()), before);
    }
    EXPECT_EQ(stateBytes(), stored) << "the library on disk is as it was";
}
