#pragma once

#include "cards/question_answers.h"
#include "sync/sync.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

namespace tandry {

class PermissionLedger;

// A tool card's header and generic body for QML, from the `tool` map of the message list.
class ToolCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap tool READ tool WRITE setTool NOTIFY inputChanged)
    Q_PROPERTY(QJsonValue metadata READ metadata WRITE setMetadata NOTIFY inputChanged)
    Q_PROPERTY(QVariantList children READ children WRITE setChildren NOTIFY inputChanged)
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)
    Q_PROPERTY(QVariantMap header READ header NOTIFY cardChanged) // for the message screen's bar
public:
    using QObject::QObject;
    QVariantMap tool() const { return tool_; }
    void setTool(const QVariantMap& tool);
    QJsonValue metadata() const { return metadata_; }
    void setMetadata(const QJsonValue& metadata);
    QVariantList children() const { return children_; }
    void setChildren(const QVariantList& children);
    QVariantMap card() const;
    QVariantMap header() const;

    // "12.0s" for a call created at `createdAtMs`, at `nowMs`.
    Q_INVOKABLE static QString elapsedText(double createdAtMs, double nowMs);

signals:
    void inputChanged();
    void cardChanged();

private:
    // The card is worked out when it is read: a new row sets the tool, metadata and children one by one, and
    // the same values given again (a row's data re-read) change nothing.
    void invalidate();
    void compute() const;
    QVariantMap tool_;
    QJsonValue metadata_;
    QVariantList children_;
    mutable bool stale_ = true;
    mutable QVariantMap card_;
    mutable QVariantMap header_;
};

// The answer buttons under a tool call that waits for the user's consent. One answer at a time: presses while
// one is in flight, after it was delivered, or once the request is no longer pending send nothing.
class PermissionPromptModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId MEMBER sessionId_ NOTIFY inputChanged)
    Q_PROPERTY(QVariantMap permission READ permission WRITE setPermission NOTIFY inputChanged)
    Q_PROPERTY(QString toolName MEMBER toolName_ NOTIFY inputChanged)
    Q_PROPERTY(QJsonValue toolInput MEMBER toolInput_ NOTIFY inputChanged)
    Q_PROPERTY(QJsonValue metadata MEMBER metadata_ NOTIFY inputChanged)
    Q_PROPERTY(QString style READ style NOTIFY stateChanged)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY inputChanged) // stable while an answer is sent
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    Q_PROPERTY(QString busyKey READ busyKey NOTIFY stateChanged) // the answer in flight, else empty
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)      // no press counts now
    Q_PROPERTY(int sentCount READ sentCount NOTIFY stateChanged) // answers sent by this prompt
    // False for a session shared with this account for viewing only.
    Q_PROPERTY(bool canAnswer READ canAnswer NOTIFY stateChanged)
public:
    explicit PermissionPromptModel(QObject* parent = nullptr);
    Sync* sync() const { return sync_; }
    void setSync(Sync* engine);
    QVariantMap permission() const { return permission_; }
    void setPermission(const QVariantMap& permission);
    QString style() const;
    QVariantList buttons() const;
    bool pending() const;
    QString busyKey() const;
    bool locked() const;
    int sentCount() const { return sentCount_; }
    bool canAnswer() const;

    // Sends the answer of the button `key`; false when the press does not count.
    Q_INVOKABLE bool press(const QString& key);

signals:
    void inputChanged();
    void stateChanged();
    void answerFailed();

private:
    // The values stateChanged announced at the last session update: the session's updates (every message of a
    // working agent) announce only a change.
    struct StateShown {
        QString style, busyKey;
        bool pending = false, locked = false, canAnswer = false;
        int sentCount = 0;
        bool operator==(const StateShown&) const = default;
    };
    StateShown stateNow() const;
    QString requestId() const;
    void onLedgerChanged(const QString& sessionId, const QString& requestId);
    std::optional<StateShown> shown_;
    QPointer<Sync> sync_;
    QPointer<PermissionLedger> ledger_;
    QString sessionId_, toolName_;
    QVariantMap permission_;
    QJsonValue toolInput_, metadata_;
    int sentCount_ = 0;
};

// The multiple-choice prompt of the question tool.
class QuestionPickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY inputChanged)
    Q_PROPERTY(QString permissionId READ permissionId WRITE setPermissionId NOTIFY inputChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY stateChanged)
    Q_PROPERTY(QJsonValue toolInput READ toolInput WRITE setToolInput NOTIFY inputChanged)
    Q_PROPERTY(QVariantList questions READ questions NOTIFY inputChanged) // stable while choosing
    Q_PROPERTY(int revision MEMBER revision_ NOTIFY stateChanged)         // changes with every choice
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
public:
    explicit QuestionPickerModel(QObject* parent = nullptr);
    Sync* sync() const { return sync_; }
    void setSync(Sync* engine);
    QString sessionId() const { return sessionId_; }
    void setSessionId(const QString& id);
    QString permissionId() const { return permissionId_; }
    // Another request starts with nothing chosen, even when it asks the same questions (a list re-uses its
    // rows for other messages).
    void setPermissionId(const QString& id);
    QString status() const { return status_; }
    void setStatus(const QString& status);
    QJsonValue toolInput() const { return toolInput_; }
    void setToolInput(const QJsonValue& input);
    QVariantList questions() const;
    bool pending() const { return status_ == QLatin1String("pending"); }
    // An answer on its way, or delivered while the request still waits.
    bool submitting() const;
    bool canSend() const { return pending() && !submitting() && answers_.complete(); }
    QString statusLabel() const { return questionStatusLabel(status_); }
    QString summary() const { return answers_.hasSelections() ? answers_.summary() : QString(); }

    Q_INVOKABLE bool isSelected(int question, int option) const;
    Q_INVOKABLE void choose(int question, int option);
    Q_INVOKABLE bool send();

signals:
    void inputChanged();
    void stateChanged();

private:
    void clearChoices();

    QPointer<Sync> sync_;
    QPointer<PermissionLedger> ledger_;
    QString sessionId_, permissionId_, status_;
    QJsonValue toolInput_;
    QuestionAnswers answers_;
    int revision_ = 0;
};

// Files and images of messages: an attachment is written to a private folder before it is opened; an image
// of the viewer is saved where the user chose.
class CardFiles : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString folder MEMBER folder_ NOTIFY folderChanged)
public:
    explicit CardFiles(QObject* parent = nullptr);
    // The pictures and files of the user's message `messageId`, read from the store when a bubble shows them
    // (the message list's maps carry only their count and names): {images: [{mimeType, data}], files: [{name,
    // mimeType, data}]}, empty lists when the message is not there.
    Q_INVOKABLE QVariantMap attachments(QObject* sync, const QString& sessionId,
                                        const QString& messageId) const;
    // The file address of the written copy, or an empty text on failure.
    Q_INVOKABLE QString writeAttachment(const QString& mimeType, const QString& base64) const;
    Q_INVOKABLE QString suggestedImageName(const QString& source) const;
    // Writes a data-address image to a local file address; false on failure (an image from elsewhere is
    // saved from the viewer's picture instead).
    Q_INVOKABLE bool saveImage(const QString& source, const QUrl& target) const;

signals:
    void folderChanged();

private:
    QString folder_;
};

} // namespace tandry
