#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <optional>

namespace QuorvelTest {

// A session with a browser's remote end over a WebSocket on the loopback: requests are JSON texts
// {"id", "method", "params"}, each answered by a text with the same id, as both Chromium's DevTools
// and WebDriver BiDi speak it. Texts without an id (events) are dropped. Every wait is bounded and
// lets the event loop run.
class WebSocketJsonClient {
public:
    WebSocketJsonClient();
    virtual ~WebSocketJsonClient() = default;
    WebSocketJsonClient(const WebSocketJsonClient &) = delete;
    WebSocketJsonClient &operator=(const WebSocketJsonClient &) = delete;

    bool open(const QUrl &url, int timeoutMs = 10000);
    void close();
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // The answer's "result", or nothing after an error answer, a lost connection or the time-out;
    // lastError() says which.
    std::optional<QJsonObject> call(const QString &method, const QJsonObject &params = {}, int timeoutMs = 15000);

    const QString &lastError() const { return m_lastError; }

protected:
    QString m_lastError;

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_answers;
    int m_nextId = 1;
};

} // namespace QuorvelTest
