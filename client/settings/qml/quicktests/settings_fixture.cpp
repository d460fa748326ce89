#include "settings_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>

namespace tandry::testing {

// Makes the request on the account's own bearer token and spins the event loop until the server
// has answered, so the registration is done before the next seeding step. The "token" value is
// itself JSON written out as text, which is why its quotes are escaped.
void SettingsFixture::registerService(const QString& service) {
    QNetworkRequest request(QUrl(m_client->standIn.url() + "/v1/connect/" + service + "/register"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + m_client->account.token.toUtf8());
    QNetworkReply* reply = m_client->standIn.network()->post(
        request, QJsonDocument(QJsonObject{{"token", "{\"apiKey\":\"test\"}"}}).toJson());
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    reply->deleteLater();
}

SettingsFixture::SettingsFixture() {
    if (!m_client)
        return;
    m_client->control("PUT", "/profile",
                      QJsonObject{{"firstName", "Ada"},
                                  {"lastName", "Lovelace"},
                                  {"bio", "Analytical engines <b>and</b> poetry"},
                                  {"github", QJsonObject{{"login", "ada-l"}}}});
    for (const char* service : {"anthropic", "zai"})
        registerService(QString::fromLatin1(service));
    m_client->control("POST", "/machines",
                      QJsonObject{{"metadata", QJsonObject{{"host", "atlas.local"}, {"platform", "linux"}}}});
    m_client->control("POST", "/machines",
                      QJsonObject{{"active", false},
                                  {"metadata", QJsonObject{{"host", "old-laptop"},
                                                           {"displayName", "Old Laptop"},
                                                           {"platform", "darwin"}}}});
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QJsonArray usage;
    // Runs from the oldest day to today, one row per day. For day 6 the opus figures are 150000 +
    // 240000 = 390000 tokens and 0.9 + 1.8 = 2.7 cost; for day 0 they are 150000 and 0.9, with
    // haiku at zero. The extra 60 seconds keep today's row in the past.
    for (int day = 6; day >= 0; --day)
        usage.append(QJsonObject{
            {"timestamp", now - day * 86400 - 60},
            {"tokens", QJsonObject{{"claude-opus", 150000 + day * 40000}, {"claude-haiku", 9000 * day}}},
            {"cost", QJsonObject{{"claude-opus", 0.9 + day * 0.3}, {"claude-haiku", 0.02 * day}}}});
    m_client->control("PUT", "/usage", QJsonObject{{"usage", usage}});
    m_ready = m_client->restoreConnected();
    // Connected services are the server's list; a vendor this client does not know must stay hidden.
    if (m_ready) {
        // Starts from the stored fields and replaces just the service list, so the names, bio and
        // login seeded above survive when the whole profile is applied again.
        QJsonObject profile = m_client->storage->state().profile.fields;
        profile.insert("connectedServices", QJsonArray{"anthropic", "futurevendor", "zai"});
        m_client->storage->applyProfile(Profile{profile});
    }
}

// Needs no client. The viewed version is stored before the new Changelog is built on that store: 1
// leaves version 2 unread, 2 leaves nothing unread. Each call destroys the previous Changelog, and
// changed() makes QML bindings fetch the new pointer.
void SettingsFixture::setBehindOnNotes(bool behind) {
    frame::ChangelogData data;
    data.latestVersion = 2;
    data.entries = {QVariantMap{{"version", 2},
                                {"date", "2026-12-01"},
                                {"summary", "A new home."},
                                {"changes", QStringList{"Sessions grouped by project"}}},
                    QVariantMap{{"version", 1},
                                {"date", "2026-03-02"},
                                {"summary", ""},
                                {"changes", QStringList{"The first preview"}}}};
    m_notesStore.set(QStringLiteral("changelog-last-viewed-version"),
                     behind ? QStringLiteral("1") : QStringLiteral("2"));
    m_changelog = std::make_unique<frame::Changelog>(&m_notesStore, data);
    emit changed();
}

QObject* SettingsFixture::storage() const {
    return m_client ? m_client->storage.get() : nullptr;
}

void SettingsFixture::setExperiments(bool on) {
    if (!m_client)
        return;
    m_client->sync->applySettings(QJsonObject{{"experiments", on}});
    // The setting is read back from the store, not from the sync object, because the store is what
    // the screens are given.
    QTRY_VERIFY_WITH_TIMEOUT(m_client->storage->state().settings.flag("experiments") == on, 5000);
}

} // namespace tandry::testing
