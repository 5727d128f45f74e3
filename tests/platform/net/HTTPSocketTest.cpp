// The HTTP socket against a server on the loopback interface: a download into a file, a
// refused connection, an error status, and an address without a host, which must fail without
// contacting anything.

#include "platform/files/FolderItem.h"
#include "platform/net/HTTPSocket.h"

#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Answers every request with `response`, and remembers the request lines it was sent.
class LoopbackServer {
public:
    // Listens from construction on, and serves a connection only while the event loop runs, so a
    // caller has to process events before `requests` can fill.
    explicit LoopbackServer(QByteArray response) : m_response(std::move(response))
    {
        // Port 0 makes the system choose a free port, so parallel runs do not collide; `url` reads
        // the chosen number back.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Drained in a loop, because more than one connection may be waiting by the time the
            // signal is handled.
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                // One buffer per connection, kept alive by the lambda that captures it. A request
                // may arrive in several pieces, so the bytes have to survive from one readyRead to
                // the next.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, request] {
                    request->append(client->readAll());
                    // The blank line ends the request head, and a GET carries no body after it.
                    // Until it has arrived the handler just waits for the next readyRead.
                    if (!request->contains("\r\n\r\n"))
                        return;
                    requests.push_back(request->left(request->indexOf("\r\n")).toStdString());
                    client->write(m_response);
                    // Closes only after the queued response has been written, so the answer is not
                    // cut short.
                    client->disconnectFromHost();
                });
                // Frees each client once it is done; otherwise it would stay until its parent, the
                // server, is destroyed.
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    std::string url(const char* path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }

    std::vector<std::string> requests;

private:
    QTcpServer m_server;
    QByteArray m_response;
};

class HTTPSocketTest : public ::testing::Test {
protected:
    // Declared before `socket`, so it is destroyed after it: the folder is still there while the
    // socket is torn down.
    QTemporaryDir dir;
    HTTPSocket socket;
    // The callbacks append here in the order they run, so comparing the whole list also proves
    // that nothing extra was reported.
    std::vector<std::string> events;
    int httpStatus = 0;
    std::string completedUrl;
    InternetHeadersRef headers;
    FolderItemRef completedFile;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(dir.isValid());
        socket.Connected = [this] { events.push_back("Connected"); };
        socket.Error = [this](int code) { events.push_back("Error " + std::to_string(code)); };
        socket.DownloadComplete = [this](const std::string& url, int status, const InternetHeadersRef& h,
                                         const FolderItemRef& file) {
            events.push_back("DownloadComplete");
            completedUrl = url;
            httpStatus = status;
            headers = h;
            completedFile = file;
        };
    }

    FolderItemRef target(const char* name) { return FolderItem::fromPath(dir.filePath(name).toStdString()); }

    // A file that cannot be opened gives "<missing>", which keeps it apart from an empty file.
    std::string contents(const FolderItemRef& file)
    {
        QFile f(QString::fromStdString(file->POSIXPath()));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }

    // Looks at the last event only: "Connected" alone does not end the wait. The rfind at position
    // 0 is a prefix test, so "Error 404" counts as finished whatever its number.
    bool finished() const
    {
        return !events.empty() && (events.back() == "DownloadComplete" || events.back().rfind("Error", 0) == 0);
    }
};

TEST_F(HTTPSocketTest, DownloadsTheBodyIntoTheFile)
{
    const QByteArray body = "4.1\nhttp://www.example.com/download.html\nFaster::Smaller\n";
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    FolderItemRef file = target("melodrift_version.txt");
    const std::string url = server.url("/melodrift/melodrift_version4.txt");

    socket.Get(url, file);
    EXPECT_TRUE(events.empty()) << "Get returns at once; the events follow";
    ASSERT_TRUE(platform::testing::processUntil([&] { return finished(); }, 10000));

    EXPECT_EQ(events, (std::vector<std::string>{"Connected", "DownloadComplete"}));
    EXPECT_EQ(httpStatus, 200);
    EXPECT_EQ(completedUrl, url);
    ASSERT_TRUE(headers);
    // The server sent "Content-Type"; asking in lower case shows that the lookup ignores case.
    EXPECT_EQ(headers->Value("content-type"), "text/plain");
    EXPECT_EQ(completedFile, file);
    EXPECT_EQ(contents(file), body.toStdString());
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0], "GET /melodrift/melodrift_version4.txt HTTP/1.1");
    EXPECT_FALSE(socket.isBusy());
}

TEST_F(HTTPSocketTest, AnErrorStatusIsAnErrorAndWritesNothing)
{
    LoopbackServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot found");
    FolderItemRef file = target("melodrift_version.txt");
    socket.Get(server.url("/missing.txt"), file);
    ASSERT_TRUE(platform::testing::processUntil([&] { return finished(); }, 10000));
    // Only the last event is compared, so this does not settle whether "Connected" came before the
    // error.
    EXPECT_EQ(events.back(), "Error 404");
    EXPECT_FALSE(file->Exists()) << "an error page is not the file asked for";
}

TEST_F(HTTPSocketTest, ARefusedConnectionIsAnErrorAndLeavesTheFileAsItWas)
{
    // Listening briefly and closing again yields a port number on which a connection should be
    // refused.
    quint16 port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    } // nobody listens there any more
    // The inner block closes the file, so "old" has reached it before the request starts.
    FolderItemRef file = target("melodrift_version.txt");
    {
        QFile f(QString::fromStdString(file->POSIXPath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    socket.Get("http://127.0.0.1:" + std::to_string(port) + "/v.txt", file);
    ASSERT_TRUE(platform::testing::processUntil([&] { return finished(); }, 10000));
    // The whole list is compared: there must be no "Connected" before the error.
    EXPECT_EQ(events, (std::vector<std::string>{"Error " + std::to_string(HTTPSocket::kErrorLostConnection)}));
    EXPECT_EQ(contents(file), "old");
}

TEST_F(HTTPSocketTest, AnAddressWithoutAHostFailsWithoutContactingAnything)
{
    // A build without a version host forms its address from an empty host name.
    struct Case {
        // The first address has an empty host, the second is empty altogether, and the last two
        // use schemes other than http. All four have to end in the same error code.
        const char* url;
    } cases[] = {{"http:///melodrift/melodrift_version4.txt"}, {""}, {"file:///etc/hostname"}, {"ftp://127.0.0.1/x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The cases share one fixture. Without this, the error of the previous case would still be
        // in the list and `finished` would be true at once.
        events.clear();
        FolderItemRef file = target("melodrift_version.txt");
        socket.Get(c.url, file);
        EXPECT_TRUE(events.empty()) << "reported from the event loop, not inside Get";
        ASSERT_TRUE(platform::testing::processUntil([&] { return finished(); }, 2000));
        EXPECT_EQ(events, (std::vector<std::string>{"Error " + std::to_string(HTTPSocket::kErrorNoAddress)}));
        EXPECT_FALSE(file->Exists());
    }
}

TEST_F(HTTPSocketTest, ANewGetAbandonsTheEarlierOneSilently)
{
    const QByteArray body = "4.2\n";
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n" + body);
    socket.Get(server.url("/first.txt"), target("first.txt"));
    // No events are processed between the two calls, so the first request is replaced before any
    // of its callbacks could run.
    socket.Get(server.url("/second.txt"), target("second.txt"));
    ASSERT_TRUE(platform::testing::processUntil([&] { return finished(); }, 10000));
    platform::testing::processEventsFor(200); // anything late from the first would arrive now
    // One pair of events for two calls: the abandoned request reports neither success nor an
    // error.
    EXPECT_EQ(events, (std::vector<std::string>{"Connected", "DownloadComplete"}));
    EXPECT_EQ(completedUrl, server.url("/second.txt"));
    EXPECT_EQ(contents(target("second.txt")), "4.2\n");
    EXPECT_FALSE(target("first.txt")->Exists());
}

} // namespace
