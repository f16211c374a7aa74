/*
 * Talks to a Chromium DevTools endpoint in two ways: a plain HTTP request lists the targets, and a
 * WebSocket carries commands to one of them. A caller can take a target's path from the list, open
 * it and then evaluate scripts over that connection. Failures come back as false or an empty
 * optional.
 */
#include "DevToolsClient.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

namespace QuorvelTest {

std::optional<QJsonArray> DevToolsClient::targets(quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection falls back to the unconnected state, which ends this wait before the
    // timeout.
    if (!QTest::qWaitFor(
            [&] {
                return socket.state() == QAbstractSocket::ConnectedState
                    || socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs)
        || socket.state() != QAbstractSocket::ConnectedState)
        return std::nullopt;
    socket.write(
        "GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // The request asks for "Connection: close", so the server's disconnect marks the end of the
    // answer. After a timeout the bytes received so far are still parsed, and a cut-off array
    // fails the checks below.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    answer += socket.readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200") || body < 0)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(body + 4));
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

bool DevToolsClient::open(quint16 port, const QString &path, int timeoutMs)
{
    return WebSocketJsonClient::open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)), timeoutMs);
}

std::optional<QJsonValue> DevToolsClient::evaluate(const QString &expression, int timeoutMs)
{
    const std::optional<QJsonObject> result = call(QStringLiteral("Runtime.evaluate"),
        QJsonObject { { QStringLiteral("expression"), expression }, { QStringLiteral("awaitPromise"), true },
            { QStringLiteral("returnByValue"), true } },
        timeoutMs);
    if (!result)
        return std::nullopt;
    if (result->contains(QStringLiteral("exceptionDetails"))) {
        m_lastError = QString::fromUtf8(
            QJsonDocument(result->value(QStringLiteral("exceptionDetails")).toObject()).toJson(QJsonDocument::Compact));
        return std::nullopt;
    }
    // A script that gives undefined leaves no "value" field. It yields a null value here, so that
    // an empty optional still means failure.
    const QJsonObject value = result->value(QStringLiteral("result")).toObject();
    return value.contains(QStringLiteral("value")) ? value.value(QStringLiteral("value")) : QJsonValue();
}

} // namespace QuorvelTest
