#pragma once

#include "WebSocketJsonClient.h"

#include <QJsonArray>
#include <QJsonValue>

namespace QuorvelTest {

// One session with a target of Chromium's DevTools endpoint (127.0.0.1 only).
class DevToolsClient : public WebSocketJsonClient {
public:
    // The endpoint's targets (pages, service workers, …) as /json/list lists them.
    static std::optional<QJsonArray> targets(quint16 port, int timeoutMs = 10000);

    // Opens the WebSocket at path (e.g. "/devtools/page/<id>") on the endpoint's port.
    bool open(quint16 port, const QString &path, int timeoutMs = 10000);

    // Runs a script in the target; a promise it gives is awaited. The value (JSON-serialisable),
    // or nothing when the script threw or no answer came.
    std::optional<QJsonValue> evaluate(const QString &expression, int timeoutMs = 15000);
};

} // namespace QuorvelTest
