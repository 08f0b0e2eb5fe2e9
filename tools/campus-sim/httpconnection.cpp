/*
 * Cuts HTTP/1.x requests out of a socket's byte stream and writes the answers, one request at a
 * time. Bytes gather in a buffer; readRequests() takes one whole request, marks the connection
 * busy and emits it, and parsing resumes only when finish() has cleared that mark. An answer may
 * therefore come much later without upsetting the order. keepAlive and currentMethod describe the
 * request last taken and shape its answer; once closing is set, later replies do nothing.
 */
#include "httpconnection.h"

#include "response.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace CampusSim {

namespace {
// Limits what is buffered while the end of the head has not been seen.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;
constexpr qsizetype MaxBodyBytes = 8 * 1024 * 1024;

// The C locale keeps day and month names English on any system. "GMT" is literal text in the
// format, so the time must be UTC.
QByteArray httpDate()
{
    return QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
            .toLatin1();
}
} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, bool secure, QObject* parent)
    : QObject(parent), socket(socket), secure(secure)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A client that gives up during the TLS handshake leaves only an error behind.
    connect(socket, &QTcpSocket::errorOccurred, this, [this] {
        if (this->socket->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    });
    // Bytes that came before the connect above would raise no new signal. The call is queued
    // because requestReady has no receiver until the constructor has returned.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::reply(const Response& response)
{
    write(response, response.body, response.body.size());
}

// Always announces more than it sends: 1000 bytes become 500 sent and 1000 announced, and an empty
// body is announced as 1. Closing afterwards lets the client notice the gap.
void HttpConnection::replyCut(const Response& response)
{
    const QByteArray part = response.body.left(response.body.size() / 2);
    keepAlive = false;
    write(response, part, qMax(response.body.size(), part.size() + 1));
}

void HttpConnection::abort()
{
    // Set first, so that delayed or trickled answers still under way find the connection closed.
    closing = true;
    socket->abort();
}

void HttpConnection::readRequests()
{
    buffer += socket->readAll();
    while (!busy && !closing) {
        Request request;
        if (!takeRequest(&request))
            return;
        // Must precede the emit: a receiver that replies at once clears it through finish(), and
        // the loop goes on to the next pipelined request. Otherwise the loop ends here until the
        // reply.
        busy = true;
        emit requestReady(request);
    }
}

// Takes one whole request off the buffer; false when it is not complete yet (or was refused).
bool HttpConnection::takeRequest(Request* request)
{
    // Nothing leaves the buffer until the request is complete, so each attempt parses from the
    // start again.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > MaxHeaderBytes)
            fail(431);
        return false;
    }
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")
        || !requestLine[1].startsWith('/')) {
        fail(400);
        return false;
    }
    request->method = requestLine[0];
    request->target = requestLine[1];
    const qsizetype question = request->target.indexOf('?');
    request->path = question < 0 ? request->target : request->target.left(question);
    request->query = question < 0 ? QByteArray() : request->target.mid(question + 1);
    request->secure = secure;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) {
            fail(400);
            return false;
        }
        request->headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Bodies are measured by Content-Length alone, so any transfer encoding is turned down.
    if (!request->header("Transfer-Encoding").isEmpty()) {
        fail(501);
        return false;
    }
    qsizetype bodyLength = 0;
    const QByteArray lengthText = request->header("Content-Length");
    if (!lengthText.isEmpty()) {
        bool ok = false;
        bodyLength = lengthText.toLongLong(&ok);
        if (!ok || bodyLength < 0) {
            fail(400);
            return false;
        }
        if (bodyLength > MaxBodyBytes) {
            fail(413);
            return false;
        }
    }
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a Content-Length of
    // 20, 124 bytes must be there.
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() < bodyStart + bodyLength)
        return false;
    request->body = buffer.mid(bodyStart, bodyLength);
    buffer.remove(0, bodyStart + bodyLength);

    const QByteArray connection = request->header("Connection").toLower();
    // HTTP/1.1 connections persist unless told to close; HTTP/1.0 ones close unless told to
    // persist.
    keepAlive = requestLine[2] == "HTTP/1.1" ? !connection.contains("close")
                                               : connection.contains("keep-alive");
    currentMethod = request->method;
    return true;
}

// The buffer is dropped because the start of the next request is unknown, and the connection
// closes after the answer. The method is reset so that an earlier HEAD does not suppress the error
// page.
void HttpConnection::fail(int status)
{
    keepAlive = false;
    currentMethod = "GET";
    buffer.clear();
    reply(Response::html(QStringLiteral("<html><body><h1>%1 %2</h1></body></html>")
                                 .arg(status)
                                 .arg(QString::fromLatin1(Response::reasonPhrase(status))),
                         status));
}

void HttpConnection::write(const Response& response, const QByteArray& body, qsizetype announcedLength)
{
    if (closing)
        return;
    writeHead(response, announcedLength);
    // A HEAD answer keeps the Content-Length of the full body but omits the body.
    if (currentMethod != "HEAD")
        socket->write(body);
    finish();
}

void HttpConnection::replyTrickled(const Response& response)
{
    if (closing)
        return;
    writeHead(response, response.body.size());
    if (currentMethod == "HEAD" || response.body.isEmpty()) {
        finish();
        return;
    }
    auto* timer = new QTimer(this);
    const QByteArray body = response.body;
    // At least one byte per tick, or the sending would never end.
    const qsizetype chunk = qMax(1, response.trickleBytes);
    // Shared because the lambda's own captures are const, while the offset has to advance between
    // ticks.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, body, chunk, sent] {
        if (closing) {
            timer->deleteLater();
            return;
        }
        // mid() stops at the end of the body: 25 bytes in chunks of 10 go out as 10, 10 and 5.
        socket->write(body.mid(*sent, chunk));
        *sent += chunk;
        if (*sent >= body.size()) {
            timer->deleteLater();
            timer->stop();
            finish();
        }
    });
    timer->start(qMax(1, response.trickleIntervalMs));
}

// Takes the length separately so that replyCut() can announce more than it sends. keepAlive must
// be settled before this call.
void HttpConnection::writeHead(const Response& response, qsizetype announcedLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + Response::reasonPhrase(response.status) + "\r\n";
    head += "Date: " + httpDate() + "\r\n";
    head += "Server: Apache\r\n";
    head += "Cache-Control: no-cache\r\n";
    for (const auto& h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(announcedLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
}

void HttpConnection::finish()
{
    busy = false;
    if (!keepAlive) {
        closing = true;
        // Lets bytes still queued go out before closing; the disconnected signal then deletes this
        // object.
        socket->disconnectFromHost();
    } else if (!buffer.isEmpty()) {
        // A request already buffered raises no readyRead of its own. Queuing the call avoids
        // parsing it from inside the reply.
        QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
    }
}

} // namespace CampusSim
