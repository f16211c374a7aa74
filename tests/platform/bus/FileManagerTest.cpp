/*
 * Checks how a folder or item is shown through the desktop's file manager, by standing a fake one
 * on the session bus and watching what reaches it. The fake runs in the test's own thread, so
 * requests and answers move only while the event loop runs, which is why results are awaited with
 * QTest::qWaitFor. Each call passes a context object and a callback: the fallback runs when nobody
 * shows the path, and must stay silent once the context is destroyed.
 */
#include "platform/FileManager.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QTest>

using namespace Quorvel;

namespace {

// Qt hands back the existing connection when a name is connected twice, so two fakes alive at once
// would share this one and the first to go would close it for both.
const QString connectionName = QStringLiteral("fake-file-manager");

// org.freedesktop.FileManager1 on a connection of its own to the private bus; records what it is
// asked to show, or refuses as a file manager does that cannot show a path.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(bool refuses = false)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , m_refuses(refuses)
    {
    }
    // Gives the name up before dropping the connection, so that the next case starts with no file
    // manager on the bus.
    ~FakeFileManager() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(connectionName);
    }
    bool start()
    {
        // The object goes first: whoever sees the name owned can already call it. A failed
        // registration leaves the name unclaimed.
        return m_bus.registerObject(
                   QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &)
    {
        // The error takes the place of the normal reply, and shown stays empty.
        if (m_refuses) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
            return;
        }
        shown.append(uris);
    }

private:
    QDBusConnection m_bus;
    bool m_refuses;
};

struct Outcome {
    bool fellBack = false;
};

TEST(FileManager, ShowsTheItemSelectedInTheUsersFileManager)
{
    FakeFileManager manager;
    ASSERT_TRUE(manager.start());
    QObject context;
    Outcome outcome;
    FileManager::showItem(
        QStringLiteral("/opt/quorvel share/ChromeExtension"), &context, [&] { outcome.fellBack = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 10000));
    // The path arrives as a file URL, its space encoded as %20.
    EXPECT_EQ(manager.shown.first(), QStringList { QStringLiteral("file:///opt/quorvel%20share/ChromeExtension") });
    EXPECT_FALSE(outcome.fellBack);
}

TEST(FileManager, OpensTheFolderWhenNoFileManagerShowsIt)
{
    for (const bool present : { false, true }) {
        SCOPED_TRACE(present ? "a file manager that refuses" : "no file manager on the bus");
        // Filled only in the second pass and destroyed at the end of it, so the first pass meets
        // an empty bus.
        std::optional<FakeFileManager> manager;
        if (present) {
            manager.emplace(true);
            ASSERT_TRUE(manager->start());
        }
        QObject context;
        Outcome outcome;
        FileManager::showItem(QStringLiteral("/tmp/folder"), &context, [&] { outcome.fellBack = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.fellBack; }, 10000));
    }
}

TEST(FileManager, NothingRunsOnceTheContextIsGone)
{
    FakeFileManager manager(true);
    ASSERT_TRUE(manager.start());
    Outcome gone;
    {
        // No event loop runs inside this block, so the context is destroyed before the refusal can
        // be handled.
        QObject context;
        FileManager::showItem(QStringLiteral("/tmp/folder"), &context, [&] { gone.fellBack = true; });
    }
    // The bus answers in order: once a later call has fallen back, the earlier answer has come too.
    QObject context;
    Outcome later;
    FileManager::showItem(QStringLiteral("/tmp/folder"), &context, [&] { later.fellBack = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.fellBack; }, 10000));
    EXPECT_FALSE(gone.fellBack);
}

// The connections screen offers to show a folder only where a file manager would answer.
TEST(FileManager, IsAvailableOnlyWhileOneOwnsItsName)
{
    // Turns the asynchronous answer into a return value. A timeout fails the expectation and then
    // reads as false.
    const auto available = [] {
        QObject context;
        std::optional<bool> answer;
        FileManager::checkAvailable(&context, [&](bool value) { answer = value; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
        return answer.value_or(false);
    };
    EXPECT_FALSE(available());
    {
        FakeFileManager manager;
        ASSERT_TRUE(manager.start());
        EXPECT_TRUE(available());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !available(); }, 10000));
}

} // namespace

#include "FileManagerTest.moc"
