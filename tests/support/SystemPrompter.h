#pragma once

#include "PrivateKeyring.h"
#include "PrompterSecretExchange.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <map>
#include <memory>

namespace QuorvelTest {

// The desktop's system prompter as the keyring daemon calls it (gcr's prompter protocol): the
// daemon begins prompting with the path of a callback object of its own, the prompter says it is
// ready (starting the secret exchange), the daemon performs password or confirmation prompts, each
// answered "yes" (with the sealed password) or "no" through the callback, and stops. Lives on a
// thread of its own; the answer may be changed from any thread.
class SystemPrompter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    explicit SystemPrompter(QByteArray password);
    ~SystemPrompter() override;

    // On the prompter's thread: its own connection, the object and the well-known name.
    bool start();

    void answerPrompts(PrivateKeyring::Answer answer, std::chrono::milliseconds delay);
    void answerNextPrompt(PrivateKeyring::Answer answer);
    int prompts() const { return m_prompts; }

public Q_SLOTS:
    void BeginPrompting(const QDBusObjectPath &callback, const QDBusMessage &message);
    void PerformPrompt(const QDBusObjectPath &callback, const QString &type, const QVariantMap &properties,
        const QString &exchange, const QDBusMessage &message);
    void StopPrompting(const QDBusObjectPath &callback, const QDBusMessage &message);

private:
    void callBack(const QString &caller, const QString &path, const QString &method, const QVariantList &arguments);
    void promptReady(
        const QString &caller, const QString &path, const QString &reply, const std::optional<QByteArray> &secret);

    QByteArray m_password;
    QString m_connectionName;
    std::optional<QDBusConnection> m_bus;
    std::map<QString, std::unique_ptr<PrompterSecretExchange>> m_exchanges; // by caller and callback path
    std::atomic<int> m_answer;
    std::atomic<int> m_nextAnswer = -1;
    std::atomic<long long> m_delayMilliseconds = 0;
    std::atomic<int> m_prompts = 0;
};

} // namespace QuorvelTest
