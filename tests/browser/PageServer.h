#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace QuorvelTest {

// Web pages for the browser on the loopback interface. The browser maps every host name under
// .test to 127.0.0.1, so each page has a host of its own (mail.test, docs.test, …) and a title
// that names it: "<host> <path>", e.g. "mail /". These paths behave otherwise:
//  - "/sub" answers with a permanent redirect to "/sub/";
//  - "/start" answers with a temporary redirect to "/login";
//  - "/app" is a page whose script goes on to "/app/home" at once;
//  - a path marked with hold() gets no answer until release(), so that a switch can be caught
//    while the browser still loads one of its pages.
class PageServer final : public QObject {
    Q_OBJECT
public:
    PageServer();
    ~PageServer() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // "http://<host>.test:<port><path>"
    QString url(const QString &host, const QString &path = QStringLiteral("/")) const;
    // The title the page at host and path carries.
    static QString title(const QString &host, const QString &path = QStringLiteral("/"));
    // The title of the page at url when it is one of this server's, else empty.
    QString titleAt(const QString &url) const;

    void hold(const QString &host, const QString &path = QStringLiteral("/"));
    // Answers every held request and stops holding.
    void release();
    // Requests waiting for release().
    int heldRequests() const;

signals:
    void requestHeld();

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &host, const QString &path);

    QTcpServer m_server;
    QSet<QString> m_held; // "host path"
    struct Waiting {
        QPointer<QTcpSocket> socket;
        QString host;
        QString path;
    };
    QList<Waiting> m_waiting;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace QuorvelTest
