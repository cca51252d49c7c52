#pragma once
// A small HTTP/1.1 file server on a free loopback port for download tests: slow answers, answers cut
// short, byte ranges on or off, a size announced or not.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class TestHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Resource {
        QByteArray body;
        bool ranges = true;   // answers "Range: bytes=N-" with 206
        bool announceSize = true;   // Content-Length (else the answer ends when the connection closes)
        qint64 cutFirstAnswerAt = -1;   // the first answer closes the connection after this many body bytes
        int chunkBytes = 0;   // 0: the body at once; else this many bytes ...
        int chunkDelayMs = 0;   // ... every so many milliseconds
    };
    struct Request {
        QString path;
        QByteArray range;   // the Range header, empty when none
        int status = 0;   // the status answered
    };

    TestHttpServer();
    void serve(const QString &path, const Resource &resource) { m_resources.insert(path, resource); }
    QString url(const QString &path) const;
    const QList<Request> &requests() const { return m_requests; }

private:
    void answer(class QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QHash<QString, Resource> m_resources;
    QList<Request> m_requests;
};
