/*
 * Turns the socket's asynchronous messages into blocking calls. The receive handler queues texts
 * that carry an id; call() sends a request, lets the event loop run and takes the answer with its
 * own id out of the queue. open() has to succeed first, since call() gives up at once on a closed
 * session.
 */
#include "WebSocketJsonClient.h"

#include <QJsonDocument>
#include <QTest>

namespace QuorvelTest {

WebSocketJsonClient::WebSocketJsonClient()
{
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isObject() && document.object().contains(QStringLiteral("id")))
            m_answers.append(document.object());
    });
}

bool WebSocketJsonClient::open(const QUrl &url, int timeoutMs)
{
    // Drops answers left from an earlier session. The id counter runs on, so a new request does
    // not reuse an old id.
    close();
    m_socket.open(url);
    (void)QTest::qWaitFor(
        [&] {
            // A refused connection falls back to the unconnected state, which ends the wait before
            // the time-out.
            return m_socket.state() == QAbstractSocket::ConnectedState
                || m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    if (!isOpen()) {
        m_lastError = QStringLiteral("no WebSocket at %1: %2").arg(url.toString(), m_socket.errorString());
        m_socket.abort();
        return false;
    }
    return true;
}

void WebSocketJsonClient::close()
{
    m_socket.abort();
    m_answers.clear();
}

std::optional<QJsonObject> WebSocketJsonClient::call(const QString &method, const QJsonObject &params, int timeoutMs)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("the session is closed");
        return std::nullopt;
    }
    const int id = m_nextId++;
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(
        QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("method"), method },
            { QStringLiteral("params"), params } }).toJson(QJsonDocument::Compact)));
    const auto answer = [&]() -> std::optional<QJsonObject> {
        for (qsizetype i = 0; i < m_answers.size(); ++i) {
            // Answers may come in another order than the requests. One that comes after its call
            // timed out stays queued and matches no later id.
            if (m_answers[i].value(QStringLiteral("id")).toInt() == id)
                return m_answers.takeAt(i);
        }
        return std::nullopt;
    };
    std::optional<QJsonObject> found;
    (void)QTest::qWaitFor([&] { return (found = answer()).has_value() || !isOpen(); }, timeoutMs);
    if (!found) {
        m_lastError
            = isOpen() ? method + QStringLiteral(" got no answer in time") : QStringLiteral("the session closed");
        return std::nullopt;
    }
    // DevTools answers {"id", "error": {"code", "message"}}; BiDi {"id", "type": "error", "error", "message"}.
    if (found->contains(QStringLiteral("error"))) {
        const QJsonValue error = found->value(QStringLiteral("error"));
        m_lastError = method + QStringLiteral(": ")
            + (error.isObject()
                    ? QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact))
                    : error.toString() + QLatin1Char(' ') + found->value(QStringLiteral("message")).toString());
        return std::nullopt;
    }
    // A missing result, or one that is no object, becomes an empty object and still counts as
    // success.
    return found->value(QStringLiteral("result")).toObject();
}

} // namespace QuorvelTest
