#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTcpSocket>

#include <optional>

namespace QuorvelTest {

// One session with a target of the browser's DevTools endpoint (127.0.0.1 only): a WebSocket over
// a plain TCP socket, enough for the request and answer texts DevTools speaks. Every wait is
// bounded and lets the event loop run.
class DevToolsClient {
public:
    // The endpoint's targets (pages, service workers, …) as /json/list lists them.
    static std::optional<QJsonArray> targets(quint16 port, int timeoutMs = 10000);

    // Opens the WebSocket at path (e.g. "/devtools/page/<id>") on the endpoint's port.
    bool open(quint16 port, const QString &path, int timeoutMs = 10000);
    void close();
    bool isOpen() const { return m_open && m_socket.state() == QAbstractSocket::ConnectedState; }

    // The answer's "result", or nothing after an error answer, a lost connection or the time-out;
    // lastError() says which.
    std::optional<QJsonObject> call(const QString &method, const QJsonObject &params = {}, int timeoutMs = 15000);

    // Runs a script in the target; a promise it gives is awaited. The value (JSON-serialisable),
    // or nothing when the script threw or no answer came.
    std::optional<QJsonValue> evaluate(const QString &expression, int timeoutMs = 15000);

    const QString &lastError() const { return m_lastError; }

private:
    void sendText(const QByteArray &payload);
    void readFrames();

    QTcpSocket m_socket;
    QMetaObject::Connection m_reading;
    bool m_open = false;
    QByteArray m_buffer;
    QByteArray m_fragments;
    QList<QJsonObject> m_answers;
    int m_nextId = 1;
    QString m_lastError;
};

} // namespace QuorvelTest
