#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>

namespace QCoro {
template <typename T> class Task;
}

namespace tandry {

class Sync;

// The answers this client is sending, or has delivered, to the permission requests of its sessions. Every
// prompt of one sync engine shares it, so a prompt drawn again (its row scrolled out and back, the list
// rebuilt) knows that an answer is already on its way or delivered and sends no second one. The call belongs
// to the ledger, not to the prompt: it completes, and an allow-all-edits sets the session's mode, whatever
// happens to the row that started it. A failed call leaves the request free to be answered again.
class PermissionLedger : public QObject {
    Q_OBJECT
public:
    static PermissionLedger& of(Sync& sync); // one per engine, a child of it

    // The button key of the answer in flight ("question" for the question tool), else an empty text.
    QString inFlight(const QString& sessionId, const QString& requestId) const;
    bool delivered(const QString& sessionId, const QString& requestId) const;
    bool busy(const QString& sessionId, const QString& requestId) const {
        return delivered(sessionId, requestId) || !inFlight(sessionId, requestId).isEmpty();
    }

    // Sends the answer of the prompt button `key`; false (nothing sent) while the request is busy.
    bool answer(const QString& sessionId, const QString& requestId, const QString& key,
                const QString& toolName, const QJsonValue& toolInput);
    // Sends the question tool's answer record; false while the request is busy.
    bool answerQuestion(const QString& sessionId, const QString& requestId, const QJsonArray& record);

signals:
    void changed(const QString& sessionId, const QString& requestId);
    void failed(const QString& sessionId, const QString& requestId);

private:
    explicit PermissionLedger(Sync& sync);
    struct Entry {
        QString inFlight;
        bool delivered = false;
    };
    static QString keyOf(const QString& sessionId, const QString& requestId);
    QCoro::Task<void> deliver(QString sessionId, QString requestId, QCoro::Task<void> call,
                              bool setsAcceptEdits);
    Sync& sync_;
    QHash<QString, Entry> entries_;
};

} // namespace tandry
