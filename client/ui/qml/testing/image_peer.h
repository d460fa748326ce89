#pragma once
// The loopback image peer (connection tests' ImageServer) as the screens' Qt Quick tests reach it, for the
// tests of web images: a real picture, a page that is not one, answers without end or announcing 600 MB.
// Its server is made on first use, once the application and its event loop exist.
#include <QObject>
#include <QStringList>
#include <memory>

namespace tandry::testing {

class ImageServer;

class ImagePeer : public QObject {
    Q_OBJECT
public:
    explicit ImagePeer(QObject* parent = nullptr);
    ~ImagePeer() override;

    // The address of `path` (see ImageServer: "/picture.png", "/page", "/endless", "/announced", "/trickle").
    Q_INVOKABLE QString url(const QString& path);
    Q_INVOKABLE int requests();
    // The paths asked for, in order.
    Q_INVOKABLE QStringList paths();
    // True once every connection opened to it has been closed by the client.
    Q_INVOKABLE bool allClosed();
    // Body bytes sent so far, in megabytes.
    Q_INVOKABLE double megabytesSent();

private:
    ImageServer& server();

    std::unique_ptr<ImageServer> m_server;
};

} // namespace tandry::testing
