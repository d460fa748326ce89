#include "account_fixture.h"

#include "codescanner.h"
#include "connection/http.h"
#include "encryption/backup_key.h"
#include "encryption/encoding.h"
#include "encryption/nacl_envelopes.h"
#include "encryption/random_source.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

namespace tandry::testing {

DoorClient::DoorClient(AccountDoor::Dependencies deps, QObject* parent)
    : QObject(parent) {
    // Replaces whatever the caller passed: signing in here only counts and stores the secret, and
    // finishes without suspending.
    deps.signIn = [this](AuthCredentials credentials) -> QCoro::Task<> {
        recordSignIn(credentials.secret);
        co_return;
    };
    deps.changesServer = [this](const QString& url) {
        // With "a" in use, " a " is no change and "b" is one; with nothing in use even a blank
        // address counts as a change.
        return m_serverInUse.isEmpty() || url.trimmed() != m_serverInUse;
    };
    m_door = std::make_unique<AccountDoor>(std::move(deps));
}

AccountFixture::AccountFixture() {
    if (!m_client)
        return;
    AccountDoor::Dependencies signedIn;
    signedIn.network = &m_network;
    signedIn.serverUrl = [url = m_standIn.url()] {
        return url;
    };
    // The account the stand-in made for this fixture, as a signed-in device holds it.
    signedIn.credentials = [this]() -> std::optional<AuthCredentials> {
        return AuthCredentials{m_client->account.token, m_client->account.secret};
    };
    signedIn.contentPublicKey = [this] {
        return m_client->account.contentPublicKey;
    };
    signedIn.usingCustomServer = [] {
        return true;
    };
    m_signedIn = std::make_unique<DoorClient>(signedIn, this);

    // Credentials and content key are left unset, which is what makes this device signed out.
    AccountDoor::Dependencies signedOut;
    signedOut.network = &m_network;
    signedOut.serverUrl = [url = m_standIn.url()] {
        return url;
    };
    signedOut.usingCustomServer = [] {
        return false;
    };
    m_newDevice = std::make_unique<DoorClient>(signedOut, this);
    m_ready = true;
}

AccountFixture::~AccountFixture() = default;

QString AccountFixture::serverUrl() const {
    return m_standIn.url();
}

QString AccountFixture::accountSecret() const {
    return m_client ? m_client->account.secret : QString();
}

QString AccountFixture::backupSecret() const {
    return formatSecretKeyForBackup(accountSecret()).text.value_or(QString());
}

QString AccountFixture::openTerminalRequest(bool supportsV2) {
    // A fresh key each time: the stand-in keeps every request for as long as it runs, answered ones too.
    const auto keys = boxKeyPairFromSeed(randomBytes(32));
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(m_standIn.url() + "/v1/auth/request");
    request.headers = {{"Content-Type", "application/json"}};
    request.body =
        QJsonDocument(QJsonObject{{"publicKey", encodeBase64(keys->publicKey)}, {"supportsV2", supportsV2}})
            .toJson(QJsonDocument::Compact);
    // Blocks the test until the server has answered, so the request exists before its key is
    // returned.
    QCoro::waitFor(sendHttp(&m_network, request));
    // The link carries the URL form of the key, while the request body above uses the default
    // form.
    return encodeBase64(keys->publicKey, Base64Variant::Url);
}

bool AccountFixture::terminalAuthorized(const QString& key) {
    const auto bytes = decodeBase64(key, Base64Variant::Url);
    HttpRequest request;
    // The key goes from the link's form back to the one it was registered in. Percent-encoding
    // matters because base64 can contain "+", which query parsing may read as a space.
    request.url =
        QUrl(m_standIn.url() + "/v1/auth/request/status?publicKey=" +
             QString::fromUtf8(QUrl::toPercentEncoding(encodeBase64(bytes.value_or(QByteArray())))));
    const HttpResponse answer = QCoro::waitFor(sendHttp(&m_network, request));
    const auto json = answer.json();
    // An answer that is not JSON, or has another status, counts as not authorized.
    return json && json->toObject().value("status").toString() == QLatin1String("authorized");
}

QString AccountFixture::readQrFrom(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !item->window())
        return {};
    const QImage window = item->window()->grabWindow();
    // Items are measured in logical units, the grabbed image in device pixels. At a ratio of 2, an
    // item at (10, 20) sized 100 by 100 is cut out at (20, 40) with 200 by 200 pixels.
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal ratio = window.devicePixelRatio();
    const QRect pixels(int(area.x() * ratio), int(area.y() * ratio), int(area.width() * ratio),
                       int(area.height() * ratio));
    // A white margin around the code: the quiet zone a reader needs.
    QImage framed(pixels.size() + QSize(80, 80), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the margin is white only after this.
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(QPoint(40, 40), window.copy(pixels));
    painter.end();
    return qml::readQrImage(framed);
}

} // namespace tandry::testing
