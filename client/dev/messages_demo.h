#pragma once

#include "encryption/normalized_message.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QTemporaryDir;

namespace tandry {

class KeyValueStore;
class MessageListModel;
class Persistence;
class Storage;

// The messages demo's samples as the records a session would hold, oldest first: the user's request, the
// agent's texts, an event and tool calls with their results. `now` is the time of the newest (ms).
std::vector<NormalizedMessage> demoMessageRecords(double now);

// The messages demo (/dev/messages-demo): while it is shown, its samples are a session in the store, under
// "demo-messages-session" (newest first, read by a reducer of their own, marked loaded), and the screen draws
// that session's list; when it closes they are taken out again. Without the client's store it uses one of its
// own.
class MessagesDemoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)

public:
    explicit MessagesDemoModel(QObject* parent = nullptr);
    ~MessagesDemoModel() override;

    static QString demoSessionId() { return QStringLiteral("demo-messages-session"); }
    QString sessionId() const { return demoSessionId(); }
    QAbstractItemModel* messages() const;

    // Puts the samples into `storage` (a Storage; a store of its own when null), out of the one before.
    Q_INVOKABLE void show(QObject* storage);
    // Takes them out of the store.
    Q_INVOKABLE void close();

signals:
    void messagesChanged();

private:
    Storage* ownStorage();
    void takeOut();

    std::unique_ptr<QTemporaryDir> m_ownDir;
    std::unique_ptr<KeyValueStore> m_ownValues;
    std::unique_ptr<Persistence> m_ownPersistence;
    std::unique_ptr<Storage> m_ownStorage;
    QPointer<Storage> m_storage;
    std::unique_ptr<MessageListModel> m_list; // reads m_storage: goes before it
};

} // namespace tandry
