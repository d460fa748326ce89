#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QString>

namespace tandry {

// Images from the network ("image://remote/" + the address in base64url), downloaded through CappedDownload:
// at most CappedDownload::kImageLimit bytes, only of an image type. When the image item that asked goes (its
// row scrolled away, its screen closed) or changes its source, the download stops. A refused or failed
// download leaves the item in its error state with the reason as its error text, and nothing kept.
class RemoteImageProvider : public QQuickAsyncImageProvider {
public:
    // Downloads with the engine's network manager (made by the engine's factory when it has one, whose time
    // limits then apply too).
    explicit RemoteImageProvider(QQmlEngine* engine);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

private:
    QPointer<QQmlEngine> m_engine; // read only on the main thread
};

// The source an Image item is given for an address: "http://" and "https://" addresses through the remote
// image provider, any other unchanged.
QString remoteImageSource(const QString& address);

} // namespace tandry
