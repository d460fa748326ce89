/*
 * Serves web pictures to QML under addresses that carry the real one in base64url.
 * remoteImageSource builds such an address, and requestImageResponse decodes and checks it, then
 * returns a response at once. A valid response passes through three threads: Qt's reader thread
 * makes it, the main thread downloads, and the thread pool decodes. Success, failure and
 * cancellation are all reported through `finished`, with the image or error text stored
 * beforehand.
 */
#include "remoteimageprovider.h"

#include "connection/capped_download.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

namespace tandry {

namespace {

// The provider must be registered with the engine under this same name, or the addresses built
// below reach nothing.
constexpr auto kProvider = "remote";

// Decodes on a worker thread, at most at the requested size (keeping the aspect).
QImage decode(QByteArray bytes, QSize requestedSize, QString* error) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, such as a photo taken sideways.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Only shrinks: 4000x3000 asked for at 200x200 decodes to 200x150, while a picture that
    // already fits keeps its size. With an invalid requested size, or a format that can't tell its
    // size beforehand, the picture is decoded in full.
    if (requestedSize.isValid() && size.isValid() &&
        (size.width() > requestedSize.width() || size.height() > requestedSize.height()))
        reader.setScaledSize(size.scaled(requestedSize, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image))
        *error = QStringLiteral("Not a readable image: %1").arg(reader.errorString());
    return image;
}

// Made on one of Qt's image reader threads, it moves to the program's main thread and downloads there with
// the engine's network manager (whose time limits and settings apply), then decodes on the thread pool.
class RemoteImageResponse : public QQuickImageResponse {
public:
    RemoteImageResponse(QPointer<QQmlEngine> engine, const QUrl& url, const QSize& requestedSize)
        : m_requestedSize(requestedSize) {
        // Must run on the creating thread, as Qt lets an object be pushed to another thread but
        // not pulled from one. The queued call then runs start on the main thread, where the
        // engine may be used.
        moveToThread(QCoreApplication::instance()->thread());
        QMetaObject::invokeMethod(
            this, [this, engine, url] { start(engine, url); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

    // The image item is gone or wants another source: the download stops, and `finished` still follows, as
    // the engine expects. Asked from the reader thread; done on this object's own.
    void cancel() override {
        QMetaObject::invokeMethod(this, [this] {
            m_cancelled = true;
            // Null before the download starts and again once decoding has begun; a cancel during
            // decoding stops nothing, and `finished` comes when the decode ends.
            if (m_download)
                m_download->abort();
        });
    }

private:
    void start(const QPointer<QQmlEngine>& engine, const QUrl& url) {
        // The engine may have been destroyed while the call was queued. The response still has to
        // finish, so this counts as a failure.
        if (m_cancelled || !engine) {
            fail(QStringLiteral("Cancelled"));
            return;
        }
        m_download = new CappedDownload(engine->networkAccessManager(), url, CappedDownload::Options{}, this);
        connect(m_download, &CappedDownload::finished, this, &RemoteImageResponse::onDownloaded);
    }

    void onDownloaded() {
        if (!m_download->error().isEmpty()) {
            fail(m_download->error());
            return;
        }
        // Takes the bytes before the download is let go. Clearing the pointer keeps a later cancel
        // from touching a deleted object.
        const QByteArray bytes = m_download->data();
        m_download->deleteLater();
        m_download = nullptr;
        auto* watcher = new QFutureWatcher<std::pair<QImage, QString>>(this);
        connect(watcher, &QFutureWatcher<std::pair<QImage, QString>>::finished, this, [this, watcher] {
            // Both results are set before `finished`, since the engine reads them in answer to it.
            std::tie(m_image, m_error) = watcher->result();
            watcher->deleteLater();
            emit finished();
        });
        // The worker gets copies and never touches this response, which may be deleted while the
        // decode still runs; the watcher, its child, then goes too and the result is dropped.
        watcher->setFuture(QtConcurrent::run([bytes, size = m_requestedSize] {
            QString error;
            QImage image = decode(bytes, size, &error);
            return std::make_pair(std::move(image), error);
        }));
    }

    void fail(const QString& error) {
        m_error = error;
        emit finished();
    }

    QSize m_requestedSize;
    CappedDownload* m_download = nullptr;
    bool m_cancelled = false;
    QImage m_image;
    QString m_error;
};

// A response that has failed before starting.
class FailedImageResponse : public QQuickImageResponse {
public:
    explicit FailedImageResponse(QString error)
        : m_error(std::move(error)) {
        // Queued, because a signal emitted inside the constructor would come before the engine
        // could connect to it.
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }
    QQuickTextureFactory* textureFactory() const override { return nullptr; }
    QString errorString() const override { return m_error; }

private:
    QString m_error;
};

} // namespace

RemoteImageProvider::RemoteImageProvider(QQmlEngine* engine)
    : m_engine(engine) {
}

QQuickImageResponse* RemoteImageProvider::requestImageResponse(const QString& id,
                                                               const QSize& requestedSize) {
    // Strict decoding: one illegal character makes the result false instead of being skipped.
    // Characters outside Latin-1 turn into question marks, which are illegal too.
    const auto decoded = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    const QUrl url(QString::fromUtf8(decoded.decoded), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is checked here as well as in remoteImageSource, because QML can write an image
    // address by hand; an encoded file address is refused.
    if (!decoded || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return new FailedImageResponse(QStringLiteral("Unsupported address"));
    return new RemoteImageResponse(m_engine, url, requestedSize);
}

QString remoteImageSource(const QString& address) {
    // Eight characters are the length of the longer prefix. Only this copy is lowered, so the
    // address keeps its case.
    const QString lower = address.left(8).toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        return address;
    // Base64url has no slash, plus or percent sign, so the address passes through the image URL
    // unaltered.
    return QStringLiteral("image://%1/").arg(QLatin1String(kProvider)) +
           QString::fromLatin1(
               address.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace tandry
