/*
 * Answers a keyring daemon's prompt calls on D-Bus with a preset reply. An accepted call is
 * acknowledged at once, and the outcome goes back as a separate call to the callback object the
 * daemon named. A map keyed by caller and callback path holds a secret exchange from begin to
 * stop, and performing a prompt without one is refused. The settings that choose the answer are
 * atomics, so another thread can change them while prompts are served.
 */
#include "SystemPrompter.h"

#include <QDBusVariant>
#include <QTimer>

namespace QuorvelTest {

namespace {

const QString prompterName = QStringLiteral("org.gnome.keyring.SystemPrompter");
const QString prompterPath = QStringLiteral("/org/gnome/keyring/Prompter");
const QString callbackInterface = QStringLiteral("org.gnome.keyring.internal.Prompter.Callback");

// The caller is part of the key because two callers may use the same path; the separator cannot
// occur in a bus name or object path.
QString keyOf(const QString &caller, const QString &path)
{
    return caller + u'|' + path;
}

} // namespace

SystemPrompter::SystemPrompter(QByteArray password)
    : m_password(std::move(password))
    , m_connectionName(QStringLiteral("quorvel-test-system-prompter"))
    , m_answer(int(PrivateKeyring::Answer::password))
{
}

SystemPrompter::~SystemPrompter()
{
    if (m_bus) {
        m_bus->unregisterService(prompterName);
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

bool SystemPrompter::start()
{
    m_bus.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName));
    // The name is taken last, so that a caller who finds it also finds the object. False if any of
    // the steps fails.
    return m_bus->isConnected() && m_bus->registerObject(prompterPath, this, QDBusConnection::ExportAllSlots)
        && m_bus->registerService(prompterName);
}

void SystemPrompter::answerPrompts(PrivateKeyring::Answer answer, std::chrono::milliseconds delay)
{
    m_delayMilliseconds = delay.count();
    m_answer = int(answer);
}

void SystemPrompter::answerNextPrompt(PrivateKeyring::Answer answer)
{
    // Overrides both the answer and the delay for one prompt; -1 stands for no override.
    m_nextAnswer = int(answer);
}

void SystemPrompter::BeginPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
{
    // The daemon hears "ready" only after its call returned, as from the desktop's prompter.
    message.setDelayedReply(true);
    m_bus->send(message.createReply());
    auto &exchange = m_exchanges[keyOf(message.service(), callback.path())];
    exchange = std::make_unique<PrompterSecretExchange>();
    callBack(message.service(), callback.path(), QStringLiteral("PromptReady"),
        { QString(), QVariantMap(), exchange->begin() });
}

void SystemPrompter::PerformPrompt(const QDBusObjectPath &callback, const QString &type, const QVariantMap &,
    const QString &exchange, const QDBusMessage &message)
{
    const auto found = m_exchanges.find(keyOf(message.service(), callback.path()));
    if (found == m_exchanges.end() || !found->second->receive(exchange)) {
        m_bus->send(
            message.createErrorReply(QDBusError::Failed, QStringLiteral("Not begun prompting for this callback")));
        return;
    }
    message.setDelayedReply(true);
    m_bus->send(message.createReply());
    ++m_prompts;
    // Reading and resetting in one step uses the override up. Dismiss is 0, so the test is for 0
    // or more: after answerNextPrompt(dismiss), next is 0, the reply is "no" and the delay is 0
    // whatever answerPrompts() set.
    const int next = m_nextAnswer.exchange(-1);
    const auto answer = PrivateKeyring::Answer(next >= 0 ? next : m_answer.load());
    const bool yes = answer == PrivateKeyring::Answer::password;
    const bool password = type == QLatin1String("password");
    // A confirmation prompt gets "yes" without a secret.
    const std::optional<QByteArray> secret = yes && password ? std::optional(m_password) : std::nullopt;
    const QString reply = yes ? QStringLiteral("yes") : QStringLiteral("no");
    // The timer keeps the thread free for a stop call during the delay. The exchange is not
    // captured, since that call may erase it; promptReady() looks it up again.
    QTimer::singleShot(std::chrono::milliseconds(next >= 0 ? 0 : m_delayMilliseconds.load()), this,
        [this, caller = message.service(), path = callback.path(), reply, secret] {
            promptReady(caller, path, reply, secret);
        });
}

void SystemPrompter::StopPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
{
    message.setDelayedReply(true);
    m_bus->send(message.createReply());
    // Erasing the exchange also cancels an answer still waiting on its timer.
    m_exchanges.erase(keyOf(message.service(), callback.path()));
    callBack(message.service(), callback.path(), QStringLiteral("PromptDone"), {});
}

void SystemPrompter::promptReady(
    const QString &caller, const QString &path, const QString &reply, const std::optional<QByteArray> &secret)
{
    // A prompt the daemon stopped while the answer waited is not answered any more.
    const auto found = m_exchanges.find(keyOf(caller, path));
    if (found == m_exchanges.end())
        return;
    // A prompter reports how strong a typed password is; the keyring takes a strength of zero for
    // a blank new password and asks whether to store secrets unencrypted. Each value goes boxed
    // once more, as the desktop's prompter sends it.
    QVariantMap properties;
    if (secret)
        properties.insert(
            QStringLiteral("password-strength"), QVariant::fromValue(QDBusVariant(int(secret->isEmpty() ? 0 : 1))));
    callBack(caller, path, QStringLiteral("PromptReady"), { reply, properties, found->second->send(secret) });
}

void SystemPrompter::callBack(
    const QString &caller, const QString &path, const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(caller, path, callbackInterface, method);
    call.setArguments(arguments);
    // Sent without waiting for a reply, so the daemon's handling of the call does not hold up the
    // prompter's thread.
    m_bus->send(call);
}

} // namespace QuorvelTest
