#pragma once

// Test helpers for both ends of native messaging: a scripted peer speaking frames over a socket or
// a pipe, and a way to follow a bridge request without blocking the event loop it needs.

#include "connectors/NativeBridgeError.h"
#include "connectors/NativeFrame.h"
#include "connectors/NativeMessagingBridge.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace QuorvelTest {

// Waits for socket and pipe traffic only; nothing here stands in for a timer.
template<typename Predicate> bool waitUntil(Predicate predicate, int milliseconds = 10000)
{
    return QTest::qWaitFor(predicate, milliseconds);
}

// Lets queued deliveries run (replies wake their callers through the event loop).
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Outcome {
    bool done = false;
    std::optional<QJsonObject> result;
    std::optional<Quorvel::NativeBridgeError> error;
};

inline QCoro::Task<> follow(QCoro::Task<QJsonObject> task, std::shared_ptr<Outcome> outcome)
{
    try {
        outcome->result = co_await std::move(task);
    } catch (const Quorvel::NativeBridgeError &error) {
        outcome->error = error;
    }
    outcome->done = true;
}

// Starts a request and returns its outcome, filled in once the request settles. The reply is awaited
// for the method's own time-out unless a bound is given.
inline std::shared_ptr<Outcome> call(Quorvel::NativeMessagingBridge &bridge, const QString &method,
    const QJsonObject &params = {}, std::optional<std::chrono::milliseconds> replyBound = std::nullopt)
{
    auto outcome = std::make_shared<Outcome>();
    follow(bridge.request(method, params, replyBound), outcome);
    return outcome;
}

inline bool settled(const std::shared_ptr<Outcome> &outcome, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    return waitUntil([&] { return outcome->done; }, int(bound.count()));
}

inline QByteArray framed(const QByteArray &payload)
{
    return QByteArray::fromStdString(Quorvel::NativeFrame::encode(payload.toStdString()));
}

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reads frames from any device (a socket, or a process's standard output).
class FrameCollector {
public:
    explicit FrameCollector(QIODevice *device)
        : m_device(device)
    {
    }

    // The next frame's payload, or nothing when none arrives in time.
    std::optional<QByteArray> next(int milliseconds = 10000)
    {
        std::optional<QByteArray> payload;
        waitUntil(
            [&] {
                pull();
                Quorvel::NativeFrame::Reader::Frame frame;
                if (m_reader.next(frame) != Quorvel::NativeFrame::Reader::Status::frame)
                    return false;
                payload = QByteArray(frame.payload.data(), qsizetype(frame.payload.size()));
                return true;
            },
            milliseconds);
        return payload;
    }

    std::optional<QJsonObject> nextObject(int milliseconds = 10000)
    {
        const auto payload = next(milliseconds);
        if (!payload)
            return std::nullopt;
        return QJsonDocument::fromJson(*payload).object();
    }

    // Every byte read so far, frames or not.
    const QByteArray &raw() const { return m_raw; }

    void pull()
    {
        const QByteArray bytes = m_device->readAll();
        m_raw += bytes;
        m_reader.append(bytes.constData(), std::size_t(bytes.size()));
    }

private:
    QIODevice *m_device;
    Quorvel::NativeFrame::Reader m_reader;
    QByteArray m_raw;
};

// A host on the loopback, scripted by the test.
class ScriptedHost {
public:
    explicit ScriptedHost(quint16 port)
        : m_frames(&m_socket)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }

    void sendRaw(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    void send(const QByteArray &payload) { sendRaw(framed(payload)); }
    void send(const QJsonObject &object) { send(json(object)); }

    void sendHello(const QJsonValue &token, const QJsonValue &protocol = 2, const QJsonValue &version = "0.3.0")
    {
        QJsonObject hello { { "bridgeAuth", token }, { "protocolVersion", protocol } };
        if (!version.isUndefined())
            hello.insert("hostVersion", version);
        send(hello);
    }

    std::optional<QJsonObject> nextRequest(int milliseconds = 10000) { return m_frames.nextObject(milliseconds); }

    void reply(const QString &id, const QJsonObject &result)
    {
        send(QJsonObject { { "id", id }, { "result", result } });
    }

    bool waitClosed()
    {
        return waitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.disconnectFromHost(); }

private:
    QTcpSocket m_socket;
    FrameCollector m_frames;
};

} // namespace QuorvelTest
