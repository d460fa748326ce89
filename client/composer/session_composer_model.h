#pragma once

#include "composer/attachments.h"
#include "connection/life_guard.h"
#include "sync/sync.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

namespace tandry {

class Sync;

namespace composer {

// The session screen's side of the composer: its attachments (picked, dropped), its send action through
// sync.sendMessage, the session's modes and usage from the store, and the abort call.
class SessionComposerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY sessionChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionChanged)
    Q_PROPERTY(QVariantList images READ images NOTIFY attachmentsChanged) // [{uri}]
    Q_PROPERTY(QVariantList files READ files NOTIFY attachmentsChanged)   // [{name}]
    Q_PROPERTY(bool preparing READ preparing NOTIFY attachmentsChanged)   // files being read
    Q_PROPERTY(QString permissionMode READ permissionMode NOTIFY sessionStateChanged)
    Q_PROPERTY(QString modelMode READ modelMode NOTIFY sessionStateChanged)
    Q_PROPERTY(QString effortMode READ effortMode NOTIFY sessionStateChanged)
    Q_PROPERTY(QVariantMap usage READ usage NOTIFY sessionStateChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY sessionStateChanged)
    // Escape may stop the agent: the session is thinking or waiting (no request pending, online).
    Q_PROPERTY(bool escapeAborts READ escapeAborts NOTIFY sessionStateChanged)

public:
    explicit SessionComposerModel(QObject* parent = nullptr);
    ~SessionComposerModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& id);

    QVariantList images() const;
    QVariantList files() const;
    bool preparing() const { return m_preparing > 0; }
    QString permissionMode() const;
    QString modelMode() const;
    QString effortMode() const;
    QVariantMap usage() const;
    bool thinking() const;
    bool escapeAborts() const;

    // The send action: true when there was something to send (the composer then empties its text and the
    // draft); the attachments are cleared here. False, with everything kept, while the session cannot take a
    // message.
    Q_INVOKABLE bool send(const QString& text);
    Q_INVOKABLE void addImages(const QList<QUrl>& urls);
    Q_INVOKABLE void addFiles(const QList<QUrl>& urls);
    Q_INVOKABLE void addDropped(const QList<QUrl>& urls);
    Q_INVOKABLE void removeImage(int index);
    Q_INVOKABLE void removeFile(int index);
    Q_INVOKABLE void setPermissionMode(const QString& mode);
    Q_INVOKABLE void setModelMode(const QString& mode);
    Q_INVOKABLE void setEffortMode(const QString& mode);
    // Asks the agent to stop; abortFinished(ok) follows.
    Q_INVOKABLE void abort();

signals:
    void sessionChanged();
    void attachmentsChanged();
    void sessionStateChanged();
    void abortFinished(bool ok);
    void sent(); // a message was handed to the sync engine
    // Files left out for their size: title key and the message text.
    void alert(const QString& titleKey, const QString& message);

private:
    enum class Source { Images, Files, Dropped };
    QCoro::Task<> prepare(Source source, QStringList paths);
    QCoro::Task<> sendMessage(QString text, QList<ImageAttachment> images, QList<FileAttachment> files);
    QCoro::Task<> runAbort();
    void watchStore();
    bool canSend() const;

    QPointer<Sync> m_sync;
    QString m_sessionId;
    QList<ImageAttachment> m_images;
    QList<FileAttachment> m_files;
    int m_preparing = 0;
    QMetaObject::Connection m_storeConnection;
    LifeGuard m_life;
};

} // namespace composer
} // namespace tandry
