#pragma once

#include "connection/life_guard.h"
#include "settings/secret_clipboard.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <memory>

namespace tandry {

// The account screen: ids, profile, known connected services, the secret key's backup text and the API
// token (each shown only while revealed, both hidden when the screen opens), the analytics switch. Copying a
// secret goes through SecretClipboard; results come back as alerts.
class AccountModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY accountChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(QString anonId READ anonId NOTIFY accountChanged)
    Q_PROPERTY(QString publicId READ publicId NOTIFY accountChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY accountChanged)
    Q_PROPERTY(QString githubLogin READ githubLogin NOTIFY accountChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY accountChanged)
    Q_PROPERTY(bool profileShown READ profileShown NOTIFY accountChanged)
    // [{key, name, tinted}], only services the screen knows.
    Q_PROPERTY(QVariantList services READ services NOTIFY accountChanged)
    Q_PROPERTY(QString busyService READ busyService NOTIFY busyChanged)
    Q_PROPERTY(bool secretRevealed READ secretRevealed WRITE setSecretRevealed NOTIFY revealChanged)
    Q_PROPERTY(bool tokenRevealed READ tokenRevealed WRITE setTokenRevealed NOTIFY revealChanged)
    // Empty unless revealed.
    Q_PROPERTY(QString secretBackup READ secretBackup NOTIFY revealChanged)
    Q_PROPERTY(QString apiToken READ apiToken NOTIFY revealChanged)
    Q_PROPERTY(bool analyticsEnabled READ analyticsEnabled NOTIFY accountChanged)
    // The settings home's rows: whether each vendor is connected, and the machines.
    Q_PROPERTY(bool claudeConnected READ claudeConnected NOTIFY accountChanged)
    Q_PROPERTY(bool zaiConnected READ zaiConnected NOTIFY accountChanged)
    // The keys of every connected vendor account, as the profile lists them.
    Q_PROPERTY(QStringList connectedKeys READ connectedKeys NOTIFY accountChanged)
    Q_PROPERTY(bool githubConnected READ githubConnected NOTIFY accountChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY accountChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY accountChanged)
    // [{id, title, subtitle, online}], newest first.
    Q_PROPERTY(QVariantList machines READ machines NOTIFY machinesChanged)

public:
    explicit AccountModel(QObject* parent = nullptr);
    ~AccountModel() override;

    // Where secrets are copied: one copier for the program, so that its clearing outlives the screen.
    void setClipboard(SecretClipboard* clipboard) { m_secretClipboard = clipboard; }

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    bool signedIn() const;
    QString anonId() const;
    QString publicId() const;
    QString displayName() const;
    QString githubLogin() const;
    QString avatarUrl() const;
    bool profileShown() const;
    QVariantList services() const;
    QString busyService() const { return m_busyService; }
    bool secretRevealed() const { return m_secretRevealed; }
    void setSecretRevealed(bool revealed);
    bool tokenRevealed() const { return m_tokenRevealed; }
    void setTokenRevealed(bool revealed);
    QString secretBackup() const;
    QString apiToken() const;
    bool analyticsEnabled() const;
    bool claudeConnected() const { return hasService(QStringLiteral("anthropic")); }
    bool zaiConnected() const { return hasService(QStringLiteral("zai")); }
    QStringList connectedKeys() const;
    bool githubConnected() const { return !githubLogin().isEmpty(); }
    QString firstName() const;
    QString bio() const;
    QVariantList machines() const;

    // Copies and alerts success or failure; true when copied.
    Q_INVOKABLE bool copySecret();
    Q_INVOKABLE bool copyToken();
    // The anonymous or public id ("anon" or "public"), which are no secrets.
    Q_INVOKABLE bool copyId(const QString& which);
    Q_INVOKABLE void setAnalyticsEnabled(bool enabled);
    // After the screen's confirmation: disconnects and reloads the profile; a failure alerts.
    Q_INVOKABLE void disconnectService(const QString& key);
    Q_INVOKABLE void disconnectGitHub();
    // Stores a Z.ai key (blank keys are ignored) and alerts its success.
    Q_INVOKABLE void connectZai(const QString& apiKey);
    // Asks the server for the GitHub link and hands its address to `openUrlRequested`.
    Q_INVOKABLE void connectGitHub();

signals:
    void accountChanged();
    void busyChanged();
    void revealChanged();
    // Translation keys, or texts when no key exists.
    void alertRequested(const QString& title, const QString& message);
    // The green check mark after a copy: "secret" or "token".
    void copied(const QString& which);
    void openUrlRequested(const QString& url);
    void machinesChanged();

private:
    QCoro::Task<> runDisconnect(QString key, QString name);
    QCoro::Task<> runDisconnectGitHub();
    QCoro::Task<> runConnectZai(QString apiKey);
    QCoro::Task<> runConnectGitHub();
    bool hasService(const QString& key) const;
    bool copy(const QString& text, const QString& which, const QString& done, const QString& failed);

    QPointer<Sync> m_sync;
    QList<QMetaObject::Connection> m_connections;
    SecretClipboard* m_secretClipboard = nullptr;
    QString m_busyService;
    bool m_secretRevealed = false;
    bool m_tokenRevealed = false;
    LifeGuard m_life;
};

} // namespace tandry
