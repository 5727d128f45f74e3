/*
 * Listens on a loopback port and gives HTTP clients a reply prepared in advance. answer() builds
 * the whole reply as bytes; the connection handler collects a client's input up to the blank line
 * ending the headers, records the request line, then writes those bytes or, when stalling,
 * nothing. This happens in Qt signal handlers, so the event loop must run before a request is
 * seen.
 */
#include "platform/testing/LoopbackHttpServer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace platform::testing {

struct LoopbackHttpServer::Impl {
    QTcpServer server;
    QByteArray response;
    bool stalling = false;
    std::vector<std::string> requests;
};

namespace {

const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() : m_impl(std::make_unique<Impl>())
{
    Impl* d = m_impl.get();
    // Port 0 lets the system pick a free port, which url() reads back.
    d->server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&d->server, &QTcpServer::newConnection, &d->server, [d] {
        while (QTcpSocket* client = d->server.nextPendingConnection()) {
            // One buffer per connection, since a request may arrive in several pieces; it is freed
            // when the socket is destroyed.
            auto* received = new QByteArray;
            QObject::connect(client, &QObject::destroyed, [received] { delete received; });
            QObject::connect(client, &QTcpSocket::readyRead, client, [d, client, received] {
                received->append(client->readAll());
                const qsizetype end = received->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // "GET /a HTTP/1.1\r\nHost: x\r\n\r\n" is kept as "GET /a HTTP/1.1".
                d->requests.push_back(received->left(received->indexOf("\r\n")).toStdString());
                received->clear();
                if (d->stalling)
                    return;
                client->write(d->response);
                client->disconnectFromHost();
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    // Gives requests a complete reply even if the test never calls answer().
    answer(200, "");
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

void LoopbackHttpServer::answer(int status, const std::string& body)
{
    // Ends a stall for later requests only; a request already held gets no reply.
    m_impl->stalling = false;
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) + "\r\n";
    r += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(qsizetype(body.size())) + "\r\n";
    r += "Connection: close\r\n\r\n";
    r += QByteArray(body.data(), qsizetype(body.size()));
    m_impl->response = r;
}

void LoopbackHttpServer::stall()
{
    m_impl->stalling = true;
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_impl->server.serverPort()) + path;
}

std::vector<std::string> LoopbackHttpServer::requests() const
{
    return m_impl->requests;
}

std::string LoopbackHttpServer::unreachableUrl(const std::string& path)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

} // namespace platform::testing
