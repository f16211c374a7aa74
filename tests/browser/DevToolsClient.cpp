#include "DevToolsClient.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

namespace QuorvelTest {

namespace {

enum Opcode : quint8 {
    continuation = 0x0,
    text = 0x1,
    closing = 0x8,
    ping = 0x9,
    pong = 0xa,
};

QByteArray frame(quint8 opcode, const QByteArray &payload)
{
    QByteArray bytes;
    bytes.append(char(0x80 | opcode));
    const quint64 size = quint64(payload.size());
    // Frames from a client are always masked.
    if (size < 126) {
        bytes.append(char(0x80 | size));
    } else if (size <= 0xffff) {
        bytes.append(char(0x80 | 126));
        bytes.append(char(size >> 8));
        bytes.append(char(size & 0xff));
    } else {
        bytes.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((size >> shift) & 0xff));
    }
    const quint32 mask = QRandomGenerator::global()->generate();
    const char key[4] = { char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask) };
    bytes.append(key, 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        bytes.append(char(payload[i] ^ key[i % 4]));
    return bytes;
}

} // namespace

std::optional<QJsonArray> DevToolsClient::targets(quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState
                                   || socket.state() == QAbstractSocket::UnconnectedState; },
            timeoutMs)
        || socket.state() != QAbstractSocket::ConnectedState)
        return std::nullopt;
    socket.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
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
    close();
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState
                                   || m_socket.state() == QAbstractSocket::UnconnectedState; },
            timeoutMs)
        || m_socket.state() != QAbstractSocket::ConnectedState) {
        m_lastError = QStringLiteral("no connection to the DevTools endpoint");
        return false;
    }
    QByteArray key(16, Qt::Uninitialized);
    for (char &byte : key)
        byte = char(QRandomGenerator::global()->bounded(256));
    m_socket.write("GET " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key.toBase64()
        + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    m_reading = QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_buffer += m_socket.readAll(); });
    const bool answered = QTest::qWaitFor([&] { return m_buffer.contains("\r\n\r\n")
                                                    || m_socket.state() != QAbstractSocket::ConnectedState; },
        timeoutMs);
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (!answered || end < 0 || !m_buffer.startsWith("HTTP/1.1 101")) {
        m_lastError = QStringLiteral("the WebSocket upgrade was refused: ") + QString::fromLatin1(m_buffer.left(80));
        close();
        return false;
    }
    m_buffer.remove(0, end + 4);
    m_open = true;
    QObject::disconnect(m_reading);
    m_reading = QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        m_buffer += m_socket.readAll();
        readFrames();
    });
    readFrames();
    return true;
}

void DevToolsClient::close()
{
    QObject::disconnect(m_reading);
    m_socket.abort();
    m_open = false;
    m_buffer.clear();
    m_fragments.clear();
    m_answers.clear();
}

void DevToolsClient::sendText(const QByteArray &payload)
{
    m_socket.write(frame(text, payload));
}

void DevToolsClient::readFrames()
{
    while (m_buffer.size() >= 2) {
        const auto first = quint8(m_buffer[0]);
        const auto second = quint8(m_buffer[1]);
        quint64 size = second & 0x7f;
        qsizetype header = 2;
        if (size == 126) {
            if (m_buffer.size() < 4)
                return;
            size = (quint64(quint8(m_buffer[2])) << 8) | quint8(m_buffer[3]);
            header = 4;
        } else if (size == 127) {
            if (m_buffer.size() < 10)
                return;
            size = 0;
            for (int i = 0; i < 8; ++i)
                size = (size << 8) | quint8(m_buffer[2 + i]);
            header = 10;
        }
        // The server never masks its frames.
        if (quint64(m_buffer.size()) < header + size)
            return;
        const QByteArray payload = m_buffer.mid(header, qsizetype(size));
        m_buffer.remove(0, header + qsizetype(size));
        const quint8 opcode = first & 0x0f;
        const bool final = first & 0x80;
        if (opcode == ping) {
            m_socket.write(frame(pong, payload));
            continue;
        }
        if (opcode == closing) {
            m_open = false;
            m_socket.disconnectFromHost();
            return;
        }
        if (opcode != text && opcode != continuation)
            continue;
        m_fragments += payload;
        if (!final)
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(std::exchange(m_fragments, {}));
        // Events carry no id; only answers are kept.
        if (document.isObject() && document.object().contains(QStringLiteral("id")))
            m_answers.append(document.object());
    }
}

std::optional<QJsonObject> DevToolsClient::call(const QString &method, const QJsonObject &params, int timeoutMs)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("the DevTools session is closed");
        return std::nullopt;
    }
    const int id = m_nextId++;
    sendText(QJsonDocument(QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("method"), method },
                                 { QStringLiteral("params"), params } })
                 .toJson(QJsonDocument::Compact));
    const auto answer = [&]() -> std::optional<QJsonObject> {
        for (qsizetype i = 0; i < m_answers.size(); ++i) {
            if (m_answers[i].value(QStringLiteral("id")).toInt() == id)
                return m_answers.takeAt(i);
        }
        return std::nullopt;
    };
    std::optional<QJsonObject> found;
    (void)QTest::qWaitFor([&] { return (found = answer()).has_value() || !isOpen(); }, timeoutMs);
    if (!found) {
        m_lastError = isOpen() ? method + QStringLiteral(" got no answer in time")
                               : QStringLiteral("the DevTools session closed");
        return std::nullopt;
    }
    if (found->contains(QStringLiteral("error"))) {
        m_lastError = QString::fromUtf8(QJsonDocument(found->value(QStringLiteral("error")).toObject()).toJson());
        return std::nullopt;
    }
    return found->value(QStringLiteral("result")).toObject();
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
    const QJsonObject value = result->value(QStringLiteral("result")).toObject();
    return value.contains(QStringLiteral("value")) ? value.value(QStringLiteral("value")) : QJsonValue();
}

} // namespace QuorvelTest
