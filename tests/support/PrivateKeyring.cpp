/*
 * Locks, unlocks and inspects the default Secret Service collection through blocking D-Bus calls
 * on the caller's thread, while a prompter on a second thread answers the password prompts these
 * lead to. If the prompter cannot start, the constructor drops it, and the null pointer left makes
 * isReady() and unlock() false. An unlock sets the prompter's next answer, shows the prompt the
 * service returned and waits for its completion signal before reading the lock state.
 */
#include "PrivateKeyring.h"

#include "SystemPrompter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace QuorvelTest {

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");

// Waits up to 10 seconds for the reply. A failure or timeout comes back as an error message, so a
// caller that needs the result must check its type.
QDBusMessage callService(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsName, servicePath, serviceInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

// The alias resolves to "/" when no collection has it; that and a failed call both become an empty
// string, the single case callers test.
QString defaultCollection()
{
    const QDBusMessage reply = callService(QStringLiteral("ReadAlias"), { QStringLiteral("default") });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    return path == QLatin1String("/") ? QString() : path;
}

} // namespace

// Ends a wait on a Secret Service prompt's Completed signal.
class PromptCompletion : public QObject {
    Q_OBJECT

public:
    // Tested before the loop is entered, because quit() on a loop that is not running yet would be
    // lost.
    bool completed = false;
    bool dismissed = true;
    QEventLoop loop;

public Q_SLOTS:
    void onCompleted(bool wasDismissed, const QDBusVariant &)
    {
        completed = true;
        dismissed = wasDismissed;
        loop.quit();
    }
};

PrivateKeyring::PrivateKeyring()
    : m_thread(std::make_unique<QThread>())
    , m_prompter(new SystemPrompter(password()))
{
    m_thread->setObjectName(QStringLiteral("system prompter"));
    m_prompter->moveToThread(m_thread.get());
    m_thread->start();
    bool started = false;
    // Blocks until start() has run on the prompter's thread, because the lambda writes its result
    // to a local variable of this constructor.
    QMetaObject::invokeMethod(
        m_prompter, [this, &started] { started = m_prompter->start(); }, Qt::BlockingQueuedConnection);
    if (!started) {
        m_prompter->deleteLater();
        m_prompter = nullptr;
    }
}

PrivateKeyring::~PrivateKeyring()
{
    // Queued before quit() so the prompter is destroyed on its own thread; wait() is needed
    // because a QThread must not be destroyed while it runs.
    if (m_prompter)
        m_prompter->deleteLater();
    m_thread->quit();
    m_thread->wait();
}

bool PrivateKeyring::isReady() const
{
    return m_prompter != nullptr;
}

QByteArray PrivateKeyring::password()
{
    const QByteArray given = qgetenv("QUORVEL_TEST_KEYRING_PASSWORD");
    return given.isEmpty() ? QByteArrayLiteral("throw-away keyring password") : given;
}

void PrivateKeyring::answerPrompts(Answer answer, std::chrono::milliseconds delay)
{
    if (m_prompter)
        m_prompter->answerPrompts(answer, delay);
}

int PrivateKeyring::prompts() const
{
    return m_prompter ? m_prompter->prompts() : 0;
}

// The Lock reply is not examined; the Locked property read afterwards decides the result.
bool PrivateKeyring::lockCollection()
{
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return false;
    callService(
        QStringLiteral("Lock"), { QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(collection) }) });
    return isLocked();
}

bool PrivateKeyring::unlock(Answer answer)
{
    const QString collection = defaultCollection();
    if (collection.isEmpty() || !m_prompter)
        return false;
    const QDBusMessage reply = callService(
        QStringLiteral("Unlock"), { QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(collection) }) });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return false;
    const QString prompt = qvariant_cast<QDBusObjectPath>(reply.arguments().at(1)).path();
    // A path of "/" means the service needs no prompt, so the lock state can be read at once.
    if (prompt != QLatin1String("/")) {
        PromptCompletion completion;
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
        // Connected before the prompt is shown, so that a quick answer's signal is not missed.
        bus.connect(secretsName, prompt, promptInterface, QStringLiteral("Completed"), &completion,
            SLOT(onCompleted(bool, QDBusVariant)));
        m_prompter->answerNextPrompt(answer);
        QDBusMessage show
            = QDBusMessage::createMethodCall(secretsName, prompt, promptInterface, QStringLiteral("Prompt"));
        show.setArguments({ QString() });
        bus.call(show, QDBus::Block, 10000);
        if (!completion.completed) {
            QTimer::singleShot(15000, &completion.loop, &QEventLoop::quit);
            completion.loop.exec();
        }
        bus.disconnect(secretsName, prompt, promptInterface, QStringLiteral("Completed"), &completion,
            SLOT(onCompleted(bool, QDBusVariant)));
    }
    return !isLocked();
}

// Also false when there is no default collection or the property cannot be read.
bool PrivateKeyring::isLocked()
{
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        secretsName, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({ QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked") });
    const QDBusReply<QDBusVariant> locked = QDBusConnection::sessionBus().call(get, QDBus::Block, 10000);
    return locked.isValid() && locked.value().variant().toBool();
}

} // namespace QuorvelTest

#include "PrivateKeyring.moc"
