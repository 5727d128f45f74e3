/*
 * Downloads one HTTP answer at a time into a file and turns Qt's reply signals into the socket's
 * events. Get starts the request, the readyRead handler streams the body into a QSaveFile, and
 * finished settles the outcome, commits or discards the file and raises the closing event. Every
 * abandon advances a generation number; queued errors and reply handlers carry the number they
 * started with, so whatever is left over from an earlier download is ignored.
 */
#include "platform/net/HTTPSocket.h"

#include "platform/files/FolderItem.h"
#include "platform/ui/ControlSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace platform {

struct HTTPSocket::Impl {
    HTTPSocket* owner = nullptr;
    QObject context;                         // receiver of the Qt signals; dies with the socket
    QNetworkAccessManager* manager = nullptr; // made at the first Get
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QSaveFile> body;
    FolderItemRef file;
    std::string url;
    bool connected = false;
    bool writeFailed = false;
    unsigned generation = 0; // events of an abandoned download are dropped

    // Resets the state between downloads. The reply is disconnected before abort because abort
    // emits finished, which would otherwise report a download that was given up; deleteLater lets
    // this run from inside one of the reply's own signals.
    void abandon()
    {
        ++generation;
        if (reply) {
            QNetworkReply* old = reply;
            reply = nullptr;
            QObject::disconnect(old, nullptr, &context, nullptr);
            old->abort();
            old->deleteLater();
        }
        if (body) {
            body->cancelWriting();
            body.reset();
        }
        connected = false;
        writeFailed = false;
    }

    // Reports a failure from the event loop, as a real network failure would arrive.
    void failLater(int code)
    {
        // A Get or Close before the timer fires advances the generation, and this error is then
        // dropped.
        const unsigned expected = generation;
        QTimer::singleShot(0, &context, [this, expected, code] {
            if (generation == expected)
                raiseError(code);
        });
    }

    void raiseError(int code)
    {
        ui::raise([this, code] {
            if (owner->Error)
                owner->Error(code);
        }, owner->Name(), "Error");
    }

    void finished()
    {
        QNetworkReply* done = reply;
        // Cleared before any handler runs, so isBusy is already false inside Error and
        // DownloadComplete.
        reply = nullptr;
        if (!done)
            return;
        done->deleteLater();
        const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = done->error();
        // Takes the bytes no readyRead handler read. That includes the body of a non-2xx answer,
        // which the failure path below then discards.
        if (!writeFailed && body && done->bytesAvailable() > 0) {
            const QByteArray rest = done->readAll();
            writeFailed = body->write(rest) != rest.size();
        }

        // The order of the tests decides the code. A 404 also sets a Qt error, but the status is
        // tested first, so 404 is reported and not 102; a connection cut after a 200 passes that
        // test and gives 102. commit comes last because it replaces the target file.
        int failure = 0;
        if (error == QNetworkReply::HostNotFoundError)
            failure = kErrorNoAddress;
        else if (status != 0 && (status < 200 || status > 299))
            failure = status;
        else if (error != QNetworkReply::NoError)
            failure = kErrorLostConnection;
        else if (writeFailed || !body || !body->commit())
            failure = kErrorInvalidFile;
        if (failure != 0) {
            if (body)
                body->cancelWriting();
            body.reset();
            raiseError(failure);
            return;
        }
        body.reset();

        auto headers = makeRef<InternetHeaders>();
        for (const QNetworkReply::RawHeaderPair& pair : done->rawHeaderPairs())
            headers->AppendHeader(pair.first.toStdString(), pair.second.toStdString());
        // Copies, since a handler that calls Get again overwrites both members.
        const std::string doneUrl = url;
        const FolderItemRef doneFile = file;
        ui::raise([&] {
            if (owner->DownloadComplete)
                owner->DownloadComplete(doneUrl, status, headers, doneFile);
        }, owner->Name(), "DownloadComplete");
    }
};

HTTPSocket::HTTPSocket()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->owner = this;
}

HTTPSocket::~HTTPSocket()
{
    m_impl->abandon();
}

bool HTTPSocket::isBusy() const
{
    // False while an error queued by failLater is still waiting, because no reply exists then.
    return m_impl->reply != nullptr;
}

void HTTPSocket::Close()
{
    m_impl->abandon();
}

void HTTPSocket::Get(const std::string& url, const FolderItemRef& file)
{
    Impl& d = *m_impl;
    d.abandon();
    d.url = url;
    d.file = file;

    const QUrl address(QString::fromStdString(url).trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // An empty host is the build's way of saying "no network": fail without contacting anyone.
    // Other schemes (file:, ftp:, data:) are refused too; this socket only speaks HTTP.
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        d.failLater(kErrorNoAddress);
        return;
    }
    if (!file) {
        d.failLater(kErrorInvalidFile);
        return;
    }
    d.body = std::make_unique<QSaveFile>(QString::fromStdString(file->POSIXPath()));
    if (!d.body->open(QIODevice::WriteOnly)) {
        d.body.reset();
        d.failLater(kErrorInvalidFile);
        return;
    }

    if (!d.manager)
        d.manager = new QNetworkAccessManager(&d.context);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt counts in milliseconds, so 30 becomes 30000; with 0 no timeout is set.
    if (TimeoutSeconds.stored() > 0)
        request.setTransferTimeout(TimeoutSeconds.stored() * 1000);
    QNetworkReply* reply = d.manager->get(request);
    d.reply = reply;
    const unsigned expected = d.generation;

    QObject::connect(reply, &QNetworkReply::requestSent, &d.context, [this, expected] {
        Impl& d = *m_impl;
        // requestSent can be emitted again when a redirect is followed; the flag keeps Connected
        // to one event per Get.
        if (d.generation != expected || d.connected)
            return;
        d.connected = true;
        ui::raise(Connected, Name(), "Connected");
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &d.context, [this, reply, expected] {
        Impl& d = *m_impl;
        if (d.generation != expected || !d.body)
            return;
        // A redirect's or an error page's body is not the download; only a 2xx answer's is.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            return;
        const QByteArray chunk = reply->readAll();
        // After a short write, later chunks are still read but dropped, and finished reports
        // kErrorInvalidFile unless another failure takes precedence.
        if (!d.writeFailed && d.body->write(chunk) != chunk.size())
            d.writeFailed = true;
    });
    QObject::connect(reply, &QNetworkReply::finished, &d.context, [this, expected] {
        if (m_impl->generation == expected)
            m_impl->finished();
    });
}

} // namespace platform
