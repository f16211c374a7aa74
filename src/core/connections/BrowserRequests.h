#pragma once

#include "platform/OwnedTask.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace Quorvel {

class NativeMessagingBridge;

// The one way the application's requests reach the browser's extension, and their order: while a
// switch or a recovery holds the browser, the background work (the memory pass, the automation's
// look at the window, the live tabs, sleep and wake) waits for its turn, and reads what it acts on
// again once it comes, because the library may have changed meanwhile. A holder's own requests go
// at once. A hold ends when its holder goes; every request ends by the bridge's time-out, so no
// turn waits for ever. Main thread only.
class BrowserRequests : public QObject {
    Q_OBJECT

public:
    // The browser held for one switch or recovery until this goes or is reset.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();
        void reset();
        explicit operator bool() const { return !m_owner.isNull(); }

    private:
        friend class BrowserRequests;
        explicit Hold(BrowserRequests *owner);
        QPointer<BrowserRequests> m_owner;
    };

    explicit BrowserRequests(NativeMessagingBridge &bridge, QObject *parent = nullptr);

    Hold hold();
    bool isHeld() const { return m_holds > 0; }
    // Ends once nothing holds the browser; at once when nothing does. Whoever awaits it looks
    // again at what it is about to act on.
    OwnedTask<> waitForTurn();
    // Sends one request now. Throws NativeBridgeError.
    QCoro::Task<QJsonObject> request(QString method, QJsonObject params = {});

Q_SIGNALS:
    // The last hold ended.
    void released();

private:
    void release();

    NativeMessagingBridge &m_bridge;
    int m_holds = 0;
};

} // namespace Quorvel
