/*
 * Forwards the tests' questions to an image server that the first call of any of them creates,
 * even one that only counts requests.
 */
#include "image_peer.h"

#include "support/image_server.h"

namespace tandry::testing {

ImagePeer::ImagePeer(QObject* parent)
    : QObject(parent) {
}

// Defined here because unique_ptr needs the complete ImageServer to delete it.
ImagePeer::~ImagePeer() = default;

ImageServer& ImagePeer::server() {
    if (!m_server)
        m_server = std::make_unique<ImageServer>();
    return *m_server;
}

QString ImagePeer::url(const QString& path) {
    return server().url(path);
}

int ImagePeer::requests() {
    return server().requests();
}

QStringList ImagePeer::paths() {
    return server().paths();
}

bool ImagePeer::allClosed() {
    return server().allClosed();
}

double ImagePeer::megabytesSent() {
    return double(server().bodyBytesSent()) / (1024 * 1024);
}

} // namespace tandry::testing
