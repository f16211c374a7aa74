#pragma once

#include <QString>

#include <stdexcept>

namespace Quorvel {

// Every way a request to the connector extension can fail. Thrown by NativeMessagingBridge::request
// and carried to the store, which shows description().
class NativeBridgeError : public std::runtime_error {
public:
    enum class Kind {
        incompatible, // the peer speaks another protocol or is too old; message says which
        remote, // the extension answered with an error object
        unavailable, // no authenticated host, or the connection went away
        invalidResponse, // the reply holds neither an error object nor a result object
        timeout, // no reply within the method's time-out
        requestTooLarge, // above the largest frame; nothing was sent
        transport, // the socket refused the frame
    };

    static NativeBridgeError incompatible(const QString &message);
    static NativeBridgeError remote(const QString &code, const QString &message, bool recoverable);
    static NativeBridgeError unavailable();
    static NativeBridgeError invalidResponse();
    static NativeBridgeError timeout();
    static NativeBridgeError requestTooLarge(qint64 size);
    static NativeBridgeError transport(const QString &reason);

    Kind kind() const { return m_kind; }
    // The remote error's fields; empty and false for the other kinds.
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    bool recoverable() const { return m_recoverable; }
    // For requestTooLarge: the request's size in bytes.
    qint64 requestSize() const { return m_requestSize; }
    QString description() const;

private:
    NativeBridgeError(Kind kind, QString code, QString message, bool recoverable);

    Kind m_kind;
    QString m_code;
    QString m_message;
    bool m_recoverable = false;
    qint64 m_requestSize = 0;
};

} // namespace Quorvel
