/*
 * Fetches one address into memory and checks it at three points: the headers, each arriving chunk
 * and the end of the transfer. Once a request is running, success and failure both end in
 * finish(), which sets m_finished, lets go of the reply and emits finished(). After that m_reply
 * is null, so the handlers test m_finished or return right after a failure.
 */
#include "connection/capped_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "connection/http.h"

namespace tandry {

namespace {

// What the transfer may hold in its own buffer before this object takes it.
constexpr qint64 kReadBuffer = 256 * 1024;

QString megabytes(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

} // namespace

CappedDownload::CappedDownload(QNetworkAccessManager* network, const QUrl& url, Options options,
                               QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_error = QStringLiteral("Unsupported address");
        m_finished = true;
        // Queued, since nobody can have connected to the signal while the constructor still runs.
        QMetaObject::invokeMethod(this, &CappedDownload::finished, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_options.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", m_options.typePrefix + "*");
    m_reply = network->get(request);
    // With this buffer full the transfer pauses until onReadyRead() empties it, so uncounted bytes
    // cannot pile up.
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &CappedDownload::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &CappedDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CappedDownload::onFinished);
}

CappedDownload::~CappedDownload() {
    if (m_reply) {
        // abort() emits the reply's signals at once, and they must not reach an object that is
        // being destroyed.
        m_reply->disconnect(this);
        // Only a running reply: aborting one that already failed makes Qt report its error twice.
        if (m_reply->isRunning())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

void CappedDownload::abort() {
    if (!m_finished)
        fail(QStringLiteral("Cancelled"));
}

bool CappedDownload::typeAccepted() {
    const QByteArray type =
        m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray().trimmed().toLower();
    // Parameters after the type do no harm, and "Image/PNG" passes as "image/png"; the prefix
    // itself has to be lower case.
    if (type.startsWith(m_options.typePrefix))
        return true;
    fail(QStringLiteral("Not an image (%1)")
             .arg(type.isEmpty() ? QStringLiteral("no type") : QString::fromLatin1(type)));
    return false;
}

// Headers of a redirect are passed over: only the final answer's count.
void CappedDownload::onMetaData() {
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return;
    // A refusal has already cleared m_reply, so the length must not be read after it.
    if (!typeAccepted())
        return;
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > m_options.limit)
        fail(QStringLiteral("Larger than %1 MB").arg(megabytes(m_options.limit)));
}

void CappedDownload::onReadyRead() {
    if (m_finished)
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // A body of exactly the limit passes: with a limit of 10, chunks of 8 and 2 are kept, while 8
    // and 3 fail before the last one is added.
    if (m_received > m_options.limit) {
        fail(QStringLiteral("Larger than %1 MB").arg(megabytes(m_options.limit)));
        return;
    }
    m_data += chunk;
}

void CappedDownload::onFinished() {
    if (m_finished)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    if (!typeAccepted())
        return;
    // Takes what is still in the reply's buffer. Those last bytes can exceed the limit too, so
    // finish() follows only if that did not fail.
    onReadyRead();
    if (!m_finished)
        finish();
}

void CappedDownload::fail(const QString& error) {
    m_error = error;
    m_data = QByteArray(); // nothing half-read is kept
    finish();
}

void CappedDownload::finish() {
    m_finished = true;
    if (m_reply) {
        // Disconnected first, or abort() would re-enter onFinished(); deleteLater() because this
        // may be running inside one of the reply's own signals.
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    emit finished();
}

} // namespace tandry
