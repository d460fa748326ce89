#pragma once

#include "frame/changelog.h"
#include "frame/navigator.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QTemporaryDir>

#include <memory>

// A store with no sync engine behind it: synced settings apply locally.
inline tandry::Storage::Hooks standalone() {
    tandry::Storage::Hooks hooks;
    hooks.standalone = true;
    return hooks;
}

// The Rooms client as the frame sees it: a count and a working flag the tests set.
class TestRooms : public QObject {
    Q_OBJECT
    Q_PROPERTY(int totalUnread MEMBER m_totalUnread NOTIFY totalUnreadChanged)
    Q_PROPERTY(bool anyThinking MEMBER m_anyThinking NOTIFY anyThinkingChanged)
signals:
    void totalUnreadChanged();
    void anyThinkingChanged();

private:
    int m_totalUnread = 0;
    bool m_anyThinking = false;
};

// The realtime channel as the frame sees it: a retry the tests count.
class TestChannel : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void reconnectNow() { ++reconnects; }
    int reconnects = 0;
};

// The application root as the frame sees it, over a store of the tests' own.
class TestClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage NOTIFY changed)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* rooms READ rooms CONSTANT)
    Q_PROPERTY(QObject* apiSocket READ apiSocket CONSTANT)
    Q_PROPERTY(int reconnects READ reconnects NOTIFY changed)
    Q_PROPERTY(QObject* changelog READ changelog NOTIFY changed)
    Q_PROPERTY(bool signedIn MEMBER m_signedIn NOTIFY changed)
    Q_PROPERTY(bool creatingAccount MEMBER m_creating NOTIFY changed)
    Q_PROPERTY(QString accountRefusal MEMBER m_refusal NOTIFY changed)
    Q_PROPERTY(QString customServer MEMBER m_customServer NOTIFY changed)
    Q_PROPERTY(int accountRequests MEMBER m_accountRequests NOTIFY changed)
    Q_PROPERTY(int signOuts MEMBER m_signOuts NOTIFY changed)
    Q_PROPERTY(QString signOutLoss MEMBER m_signOutLoss NOTIFY changed)
public:
    TestClient()
        : m_kv(m_dir.path(), QStringLiteral("default"))
        , m_persistence(m_kv) {
        reset();
    }
    QObject* storage() { return m_storage.get(); }
    QObject* navigator() { return &m_navigator; }
    QObject* sync() { return nullptr; }
    QObject* rooms() { return &m_rooms; }
    QObject* apiSocket() { return &m_channel; }
    int reconnects() const { return m_channel.reconnects; }
    QObject* changelog() { return m_changelog.get(); }
    // Release notes of which this device has seen version 1 of 2.
    Q_INVOKABLE void behindOnNotes() {
        tandry::frame::ChangelogData data;
        data.latestVersion = 2;
        data.entries = {
            QVariantMap{{"version", 2},
                        {"date", "2026-12-01"},
                        {"summary", "A new home."},
                        {"changes", QStringList{"Sessions grouped by project", "A command palette"}}},
            QVariantMap{{"version", 1},
                        {"date", "2026-03-02"},
                        {"summary", ""},
                        {"changes", QStringList{"The first preview"}}}};
        m_kv.set(QStringLiteral("changelog-last-viewed-version"), QStringLiteral("1"));
        m_changelog = std::make_unique<tandry::frame::Changelog>(&m_kv, data);
        emit changed();
    }

    // Finishes what `item`'s engine still builds in the background (a route's screen whose page went before
    // it was built), so that the engine is never torn down under a half-made item.
    Q_INVOKABLE int finishBuilding(QObject* item) {
        QQmlEngine* engine = qmlEngine(item);
        QQmlIncubationController* controller = engine ? engine->incubationController() : nullptr;
        for (int round = 0; controller && controller->incubatingObjectCount() > 0 && round < 200; ++round)
            controller->incubateFor(10);
        return controller ? controller->incubatingObjectCount() : 0;
    }

    // A fresh store and stack for each test.
    Q_INVOKABLE void reset() {
        m_storage = std::make_unique<tandry::Storage>(m_persistence, standalone());
        m_changelog = std::make_unique<tandry::frame::Changelog>(&m_kv, tandry::frame::ChangelogData{});
        m_navigator.popToHome();
        m_rooms.setProperty("totalUnread", 0);
        m_rooms.setProperty("anyThinking", false);
        m_signedIn = true;
        m_creating = false;
        m_refusal.clear();
        m_accountRequests = 0;
        m_signOuts = 0;
        m_signOutLoss.clear();
        m_customServer.clear();
        emit changed();
    }
    // `count` sessions, the first `active` of them online, over two machines, and the data marked ready.
    Q_INVOKABLE void seed(int count, int active) {
        m_storage->applyMachines(
            {QJsonObject{
                 {"id", "m1"}, {"active", true}, {"metadata", QJsonObject{{"displayName", "Studio"}}}},
             QJsonObject{
                 {"id", "m2"}, {"active", true}, {"metadata", QJsonObject{{"host", "laptop.local"}}}}});
        std::vector<tandry::Session> sessions;
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < count; ++i) {
            tandry::Session s;
            const double at = now - i * 3'600'000.0 * 7;
            s.record = {{"id", QStringLiteral("s%1").arg(i)},
                        {"createdAt", at},
                        {"updatedAt", at},
                        {"active", i < active},
                        {"activeAt", at}};
            s.metadata = QJsonObject{{"path", QStringLiteral("/home/me/project-%1").arg(i % 3)},
                                     {"homeDir", "/home/me"},
                                     {"machineId", i % 2 ? "m2" : "m1"},
                                     {"name", QStringLiteral("Session number %1").arg(i)},
                                     {"flavor", i % 3 == 1 ? "codex" : "claude"}};
            sessions.push_back(s);
        }
        m_storage->applySessions(sessions);
        m_storage->applyReady();
    }
    // Two sessions, one live and one finished, whose name, summary, folder and machine name are all `text`.
    Q_INVOKABLE void seedNamed(const QString& text) {
        m_storage->applyMachines(
            {QJsonObject{{"id", "m1"}, {"active", true}, {"metadata", QJsonObject{{"displayName", text}}}}});
        std::vector<tandry::Session> sessions;
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < 2; ++i) {
            tandry::Session s;
            const double at = now - i * 86'400'000.0 * 3;
            s.record = {{"id", QStringLiteral("named%1").arg(i)},
                        {"createdAt", at},
                        {"updatedAt", at},
                        {"active", i == 0},
                        {"activeAt", at}};
            s.metadata = QJsonObject{{"path", "/home/me/" + text},
                                     {"homeDir", "/home/me"},
                                     {"machineId", "m1"},
                                     {"name", text},
                                     {"summary", QJsonObject{{"text", text}, {"updatedAt", at}}}};
            sessions.push_back(s);
        }
        m_storage->applySessions(sessions);
        m_storage->applyReady();
    }
    // The realtime voice status, as the voice session would set it.
    Q_INVOKABLE void setVoiceStatus(const QString& status) { m_storage->setRealtimeStatus(status); }
    // The channel's status and why it failed, as the sync engine would report them.
    Q_INVOKABLE void setChannelStatus(const QString& status, const QString& failure) {
        m_storage->setSocketStatus(status, failure);
    }
    Q_INVOKABLE void createAccount() {
        if (m_creating)
            return;
        m_creating = true;
        ++m_accountRequests;
        emit changed();
    }
    Q_INVOKABLE void signOut() {
        ++m_signOuts;
        emit changed();
    }
    Q_INVOKABLE QString signOutWarning() const { return m_signOutLoss; }
    Q_INVOKABLE QVariant retrieveTempText(const QString& id) {
        const auto text = m_persistence.retrieveTempText(id);
        return text ? QVariant(*text) : QVariant();
    }
    Q_INVOKABLE QString storeTempText(const QString& text) { return m_persistence.storeTempText(text); }

signals:
    void changed();

private:
    QTemporaryDir m_dir;
    tandry::KeyValueStore m_kv;
    tandry::Persistence m_persistence;
    std::unique_ptr<tandry::Storage> m_storage;
    std::unique_ptr<tandry::frame::Changelog> m_changelog;
    tandry::frame::Navigator m_navigator;
    TestRooms m_rooms;
    TestChannel m_channel;
    bool m_signedIn = true;
    bool m_creating = false;
    QString m_refusal;
    int m_accountRequests = 0;
    int m_signOuts = 0;
    QString m_signOutLoss;
    QString m_customServer;
};
