#include "rooms/models/link_preview.h"

#include "connection/http.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tandry::rooms {

namespace {

QHash<QString, QVariantMap>& cache() {
    static QHash<QString, QVariantMap> previews;
    return previews;
}

// Whether the server gave its whole answer: a preview, a refusal (a 4xx) or a redirect elsewhere, kept for
// the run. A call that was cut off (its row scrolled away, its address changed, its time ran out), that
// failed on the way or that met a server in trouble (a 5xx) says nothing about the link: it is asked again
// next time.
bool serverAnswered(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply.error();
    if (status == 0 || status >= 500)
        return false;
    if (status >= 300 && status < 400)
        return true; // a redirect to another origin, not followed: the server's answer all the same
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure);
}

bool isWeb(const QString& address) {
    const QUrl url(address);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

} // namespace

LinkPreview::LinkPreview(QObject* parent)
    : QObject(parent) {
}

LinkPreview::~LinkPreview() {
    if (m_reply)
        m_reply->abort();
}

void LinkPreview::clearCache() {
    cache().clear();
}

void LinkPreview::setRooms(RoomsClient* client) {
    if (client == m_rooms)
        return;
    m_rooms = client;
    emit roomsChanged();
    load();
}

void LinkPreview::setUrl(const QString& url) {
    if (url == m_url)
        return;
    m_url = url;
    m_preview.clear();
    m_answered = false;
    emit urlChanged();
    emit changed();
    load();
}

QString LinkPreview::text(const char* key) const {
    return m_preview.value(QString::fromLatin1(key)).toString().trimmed();
}

bool LinkPreview::shown() const {
    return !title().isEmpty() || !image().isEmpty() || !description().isEmpty();
}

QString LinkPreview::image() const {
    const QString image = text("image");
    return isWeb(image) ? image : QString();
}

QString LinkPreview::site() const {
    return siteOf(m_url, m_preview);
}

QString LinkPreview::siteOf(const QString& url, const QVariantMap& preview) {
    const QString name = preview.value("siteName").toString().trimmed();
    if (!name.isEmpty())
        return name;
    QString host = QUrl(url).host();
    if (host.startsWith(u"www."))
        host = host.mid(4);
    return host;
}

void LinkPreview::load() {
    if (m_reply) {
        m_reply->abort();
        m_reply = nullptr;
    }
    if (!m_rooms || !isWeb(m_url))
        return;
    if (const auto it = cache().constFind(m_url); it != cache().constEnd()) {
        m_preview = *it;
        m_answered = true;
        emit changed();
        return;
    }
    const RoomsClient::Dependencies& deps = m_rooms->dependencies();
    const std::optional<AuthCredentials> credentials = deps.credentials ? deps.credentials() : std::nullopt;
    if (!deps.network || !deps.serverUrl || !credentials)
        return;
    const QUrl endpoint(deps.serverUrl() + QStringLiteral("/v1/link-preview?url=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(m_url)));
    QNetworkRequest request(endpoint);
    request.setRawHeader("Authorization", "Bearer " + credentials->token.toUtf8());
    keepCredentialsAtOrigin(request);
    request.setTransferTimeout(kTimeoutMs);
    m_reply = deps.network->get(request);
    limitAnswerSize(m_reply, limits::kPreviewAnswer);
    const QString url = m_url;
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (m_reply == reply)
            m_reply = nullptr;
        const bool tooLarge = answerTooLarge(reply); // a refusal: it would be as large again
        if (!tooLarge && !serverAnswered(*reply))
            return; // no whole answer (network, time-out, cut off, 5xx): asked again next time
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QVariantMap preview;
        if (status >= 200 && status < 300 && !tooLarge)
            preview = QJsonDocument::fromJson(reply->readAll()).object().toVariantMap();
        cache().insert(url, preview);
        if (url == m_url) {
            m_preview = preview;
            m_answered = true;
            emit changed();
        }
    });
}

} // namespace tandry::rooms
