#pragma once

#include "connection/life_guard.h"
#include "connection/tandry_action.h"
#include "store/session_helpers.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tandry {

class Storage;

// What the info screen's rows are made from.
struct SessionInfoInput {
    const Session* session = nullptr;
    bool canShare = false; // the account owns it and it has a data key
    bool shareListLoaded = false;
    QJsonArray shares;
    QJsonArray members;
    bool creatingLink = false;
    bool archiving = false;
    bool deleting = false;
    qint64 now = 0;
    QTimeZone zone = QTimeZone::systemTimeZone();
    bool channelConnected = true; // the realtime channel: while it is down no session shows as online
};

// The groups of rows of the info screen (see SessionInfoModel::groups).
QVariantList sessionInfoGroups(const SessionInfoInput& input);

// The session's metadata as the user copies it: JSON indented by 2 spaces.
QString metadataJson(const QJsonObject& metadata);

// The session info screen: what it shows of one session (head card and groups of rows) and what its rows do.
// Rows carry a `key`; the screen calls press(key) and, for a dialog's button, answer(action). Dialogs, going
// back and opening routes are asked of the screen through signals, so that this class stays free of any GUI.
class SessionInfoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY inputChanged)
    // "loading" (the store is not ready), "deleted" (no such session) or "ready".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // {name, flavor, connected, statusText, statusColor, statusDotColor, isPulsing}
    Q_PROPERTY(QVariantMap head READ head NOTIFY changed)
    // [{key, title, footer, rows: [{key, title, subtitle, detail, icon, iconColor, pressable, loading,
    //   destructive}]}]
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(bool shareListLoaded READ shareListLoaded NOTIFY changed)

public:
    // Hands a text to the clipboard; false when it could not.
    using CopyText = std::function<bool(const QString& text)>;

    explicit SessionInfoModel(QObject* parent = nullptr);
    ~SessionInfoModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& id);
    void setCopyText(CopyText copy) { m_copy = std::move(copy); }

    QString state() const;
    QVariantMap head() const;
    QVariantList groups() const { return m_groups; }
    bool shareListLoaded() const { return m_shareListLoaded; }
    // Whether the account owns the session (a shared session carries `shared`).
    bool isOwned() const;
    bool canShare() const;

    Q_INVOKABLE void press(const QString& key);
    Q_INVOKABLE void answer(const QString& action);

signals:
    void inputChanged();
    void changed();
    // {title, message, buttons: [{text, style ("default", "cancel" or "destructive"), action}]}; no buttons
    // means a plain alert with one OK.
    void dialogRequested(const QVariantMap& dialog);
    void backRequested(int count);
    void openRequested(const QString& route);

private:
    const Session* session() const;
    void rebuild();
    void startShareList();
    QCoro::Task<> loadShareList();
    QCoro::Task<> createLink();
    // Runs a revoke, remove or leave call; on its failure alerts with the call's own text and answers false.
    QCoro::Task<bool> shareCall(QCoro::Task<> call);
    QCoro::Task<> revokeLink(QString shareId);
    QCoro::Task<> removeMember(QString accountId);
    QCoro::Task<> leave();
    QCoro::Task<> deleteSession(bool archive);
    void copy(const QString& text, const QString& successMessage, const QString& failureMessage);
    void copyShareLink(const QString& token);
    void alert(const QString& title, const QString& message);
    bool isOffered(const QString& key) const;
    // Shows a dialog whose buttons answer() then accepts.
    void offer(const QVariantMap& shown);
    QVariantList buildGroups() const;

    QPointer<Sync> m_sync;
    QString m_sessionId;
    CopyText m_copy;
    mutable ThinkingVerbPicker m_verbs;
    QVariantList m_groups;
    QVariantMap m_head;
    QString m_state;
    bool m_shareListRequested = false;
    bool m_shareListLoaded = false;
    QJsonArray m_shares;
    QJsonArray m_members;
    QStringList m_offeredActions;
    std::unique_ptr<TandryAction> m_createAction;
    std::unique_ptr<TandryAction> m_archiveAction;
    std::unique_ptr<TandryAction> m_deleteAction;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
