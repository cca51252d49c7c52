/*
 * Serves registered resources over raw sockets. Each connection collects bytes until the blank
 * line that ends the request head. answer() then parses the path and Range header, records a
 * Request, and writes the status line and headers. SendBody delivers the body whole or in timed
 * chunks and then closes the connection. m_requests is both the log the tests read and the record
 * used to spot the first request for a path, so a cut-short answer happens only once per path.
 */
#include "TestHttpServer.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Writes the body from `offset` in chunks on a timer, then closes the connection.
void SendBody(QTcpSocket *socket, QByteArray body, int chunkBytes, int delayMs)
{
    // With no chunk size the whole body is queued; disconnectFromHost closes only after pending
    // data is written.
    if (chunkBytes <= 0) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    // The timer is a child of the socket, so it goes when the socket is deleted on disconnect.
    auto *timer = new QTimer(socket);
    // The offset lives in a shared pointer because the lambda's captured copies cannot change
    // between timeouts.
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, chunkBytes, sent] {
        // If the client hung up early, sending stops instead of writing to a closed socket.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // mid clamps at the end. For example, a 10-byte body in 4-byte chunks sends bytes 0-3, 4-7
        // and 8-9; the offset then reaches 12, which is at least 10, so the socket closes.
        socket->write(body.mid(*sent, chunkBytes));
        *sent += chunkBytes;
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(delayMs);
}

}   // namespace

TestHttpServer::TestHttpServer()
{
    // Port 0 picks a free loopback port; url() reads it back from serverPort().
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Each socket deletes itself once disconnected, so the server keeps no list of
            // sockets.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The head buffer is per connection and shared with the readyRead handler across
            // calls.
            auto head = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
                if (head->endsWith("\r\n\r\n"))
                    return;   // one request per connection
                *head += socket->readAll();
                // Only the head up to and including the blank line is passed on, since indexOf
                // points at "\r\n\r\n" and +4 takes all four bytes.
                if (head->contains("\r\n\r\n"))
                    answer(socket, head->left(head->indexOf("\r\n\r\n") + 4));
            });
        }
    });
}

QString TestHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void TestHttpServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    Request request;
    // The path is the second word of the request line, so "GET /site/x HTTP/1.1" gives "/site/x";
    // lines keep their trailing '\r', which trimmed() removes from the Range value.
    request.path = QString::fromLatin1(lines.value(0).split(' ').value(1));
    for (const QByteArray &line : lines)
        if (line.toLower().startsWith("range:"))
            request.range = line.mid(6).trimmed();
    // This is computed before the current request is appended, so it is true only for the first
    // request to this path.
    const bool first =
        std::none_of(m_requests.cbegin(), m_requests.cend(), [&](const Request &r) { return r.path == request.path; });
    const auto found = m_resources.constFind(request.path);
    if (found == m_resources.cend()) {
        request.status = 404;
        m_requests << request;
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const Resource &resource = *found;
    qint64 start = 0;
    static const QRegularExpression rangePattern(QStringLiteral("^bytes=(\\d+)-$"));
    const QRegularExpressionMatch range = rangePattern.match(QString::fromLatin1(request.range));
    // Only an open-ended "bytes=N-" with N inside the body is honoured; "bytes=0-" leaves start at
    // 0 and gets a plain 200.
    if (resource.ranges && range.hasMatch() && range.captured(1).toLongLong() < resource.body.size())
        start = range.captured(1).toLongLong();
    request.status = start > 0 ? 206 : 200;
    m_requests << request;
    QByteArray answerHead = start > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    const qint64 size = resource.body.size();
    // For example, a 100-byte body asked with bytes=40- gets "Content-Range: bytes 40-99/100" and
    // Content-Length 60.
    if (start > 0)
        answerHead += "Content-Range: bytes " + QByteArray::number(start) + '-' + QByteArray::number(size - 1) + '/' +
            QByteArray::number(size) + "\r\n";
    if (resource.announceSize)
        answerHead += "Content-Length: " + QByteArray::number(size - start) + "\r\n";
    if (resource.ranges)
        answerHead += "Accept-Ranges: bytes\r\n";
    answerHead += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    socket->write(answerHead);
    QByteArray body = resource.body.mid(start);
    // The cut applies to the first answer for the path whatever its range, and it shortens the
    // body after Content-Length was announced, so the client sees a short read.
    if (first && resource.cutFirstAnswerAt >= 0)
        body.truncate(resource.cutFirstAnswerAt);
    SendBody(socket, body, resource.chunkBytes, resource.chunkDelayMs);
}
