/*
 * Serves small generated pages over HTTP on a loopback port chosen by the system. Each
 * connection's bytes gather in a buffer until serve() sees a complete request header; the request
 * then goes to answer() or, if its host and path are held, into the waiting list until release().
 * Each connection carries one answer and is then closed. Hosts are kept without ".test" and paths
 * without the query.
 */
#include "PageServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace QuorvelTest {

namespace {

QString hostKey(const QString &host, const QString &path)
{
    return host + QLatin1Char(' ') + path;
}

QByteArray response(const QByteArray &status, const QList<QByteArray> &headers, const QByteArray &body)
{
    QByteArray bytes = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray &header : headers)
        bytes += header + "\r\n";
    // The length is sent even for an empty body, so that the browser knows a redirect is complete.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return bytes;
}

} // namespace

PageServer::PageServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Buffers are keyed by address, and a later socket may get the same one; it must not
            // inherit old bytes.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

// m_buffers is declared after m_server and so is destroyed before it. Sockets left to m_server's
// destructor would run their destroyed handler on a buffer table that is already gone.
PageServer::~PageServer()
{
    release();
    // The connections go while the buffers they name still stand.
    qDeleteAll(m_server.findChildren<QTcpSocket *>());
}

QString PageServer::url(const QString &host, const QString &path) const
{
    return QStringLiteral("http://%1.test:%2%3").arg(host).arg(port()).arg(path);
}

QString PageServer::title(const QString &host, const QString &path)
{
    return host + QLatin1Char(' ') + path;
}

QString PageServer::titleAt(const QString &url) const
{
    const QUrl parsed(url);
    QString host = parsed.host();
    if (parsed.scheme() != u"http" || parsed.port() != port() || !host.endsWith(QStringLiteral(".test")))
        return {};
    host.chop(5);
    return title(host, parsed.path().isEmpty() ? QStringLiteral("/") : parsed.path());
}

// Only requests that arrive after this call are held.
void PageServer::hold(const QString &host, const QString &path)
{
    m_held.insert(hostKey(host, path));
}

void PageServer::release()
{
    // The marks go first, so a request arriving from now on is answered at once. The list is moved
    // out, so the loop does not depend on m_waiting.
    m_held.clear();
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &each : waiting) {
        // The pointer is null when the browser gave up the request and the socket was deleted.
        if (each.socket)
            answer(each.socket, each.host, each.path);
    }
}

int PageServer::heldRequests() const
{
    int count = 0;
    for (const Waiting &each : m_waiting)
        count += each.socket ? 1 : 0;
    return count;
}

void PageServer::serve(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Splitting at the line feed leaves a carriage return on the lines, hence the trimming. The
    // value() lookups give empty text for a malformed request line instead of failing.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    QString path = QString::fromLatin1(request.value(1));
    QString host;
    for (const QByteArray &line : lines) {
        if (line.toLower().startsWith("host:")) {
            host = QString::fromLatin1(line.mid(5).trimmed());
            break;
        }
    }
    // "mail.test:43210" names the page "mail".
    host = host.section(QLatin1Char(':'), 0, 0);
    if (host.endsWith(QStringLiteral(".test")))
        host.chop(5);
    path = path.section(QLatin1Char('?'), 0, 0);
    if (m_held.contains(hostKey(host, path))) {
        m_waiting.append({ socket, host, path });
        emit requestHeld();
        return;
    }
    answer(socket, host, path);
}

void PageServer::answer(QTcpSocket *socket, const QString &host, const QString &path)
{
    QByteArray bytes;
    if (path == u"/favicon.ico") {
        bytes = response("404 Not Found", {}, {});
    } else if (path == u"/sub") {
        bytes = response("301 Moved Permanently", { "Location: /sub/" }, {});
    } else if (path == u"/start") {
        bytes = response("302 Found", { "Location: /login", "Cache-Control: no-store" }, {});
    } else if (path == u"/app") {
        // location.replace() takes this page's place in the history, so going back does not return
        // to "/app".
        const QByteArray body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>"
            + title(host, path).toHtmlEscaped().toUtf8()
            + "</title><script>location.replace('/app/home')</script></head><body></body></html>";
        bytes = response("200 OK", { "Content-Type: text/html; charset=utf-8", "Cache-Control: no-store" }, body);
    } else {
        const QByteArray body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>"
            + title(host, path).toHtmlEscaped().toUtf8() + "</title></head><body><p>"
            + title(host, path).toHtmlEscaped().toUtf8() + "</p></body></html>";
        bytes = response("200 OK", { "Content-Type: text/html; charset=utf-8", "Cache-Control: no-store" }, body);
    }
    socket->write(bytes);
    // The socket closes only after the pending bytes are written.
    socket->disconnectFromHost();
}

} // namespace QuorvelTest
