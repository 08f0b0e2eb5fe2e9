#pragma once

#include "request.h"

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace CampusSim {

struct Response;

// One client connection: reads HTTP/1.1 requests one after the other (persistent connections,
// pipelined requests answered in order) and writes the answers the server gives for them.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    // Takes the socket over (it becomes a child); `secure` tells which port it came from.
    HttpConnection(QTcpSocket* socket, bool secure, QObject* parent);

    // Answers the request handed out last; the next request is read only after that.
    void reply(const Response& response);
    // Announces the whole body but sends only its first half, then closes.
    void replyCut(const Response& response);
    // Sends the head at once and the body a few bytes at a time, as the response says.
    void replyTrickled(const Response& response);
    // Drops the connection at once.
    void abort();

signals:
    void requestReady(const CampusSim::Request& request);

private:
    void readRequests();
    bool takeRequest(Request* request);
    void fail(int status);
    void write(const Response& response, const QByteArray& body, qsizetype announcedLength);
    void writeHead(const Response& response, qsizetype announcedLength);
    void finish();

    QTcpSocket* socket;
    bool secure;
    QByteArray buffer;
    QByteArray currentMethod;
    bool busy = false;     // a request is waiting for its answer
    bool keepAlive = true;
    bool closing = false;
};

} // namespace CampusSim
