/*
 * Splits its properties into two groups with one signal each: writable inputs announced by
 * inputChanged(), and read-only outputs announced together by changed(). The outputs are copies
 * filled by refresh(), so the getters do no lookup. The setters emit inputChanged() before they
 * refresh, so a handler of that signal still reads the outputs of the previous input.
 */
#pragma once

#include "sync/sync.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace tandry {

// The names are enough for the pointer members below; the .cpp brings in the full types.
class Storage;
struct Message;

// One message of a session for the message screen (/session/<id>/message/<messageId>): the message as maps,
// the tool header's texts and state mark, and whether the message is gone (the screen then goes back).
class ToolMessageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storageObject WRITE setStorageObject NOTIFY inputChanged)
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY inputChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(bool gone READ gone NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QVariantMap message READ message NOTIFY changed)
    Q_PROPERTY(QVariantMap tool READ tool NOTIFY changed)
    Q_PROPERTY(QVariantList children READ children NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QVariant metadata READ metadata NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString statusMark READ statusMark NOTIFY changed)

public:
    explicit ToolMessageModel(QObject* parent = nullptr);

    // Passed as a plain QObject so that the property does not need the definition of Storage here.
    QObject* storageObject() const;
    void setStorageObject(QObject* storage);
    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& id);
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString& id);

    bool loaded() const { return m_loaded; }
    bool found() const { return m_found; }
    bool gone() const { return m_gone; }
    QString kind() const { return m_kind; }
    QVariantMap message() const { return m_message; }
    QVariantMap tool() const { return m_tool; }
    QVariantList children() const { return m_children; }
    QString text() const { return m_text; }
    QVariant metadata() const { return m_metadata; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString icon() const { return m_icon; }
    QString statusMark() const { return m_statusMark; }

signals:
    void inputChanged();
    void changed();
    void disappeared(); // once, when the message is gone

private:
    // Has to run after each change of `m_storage`, but not after a change of session.
    void reconnect();
    // The one place that writes the outputs. It may be called at any time, as it returns early
    // when nothing differs.
    void refresh();
    void tellSessionVisible();

    // Neither object is owned. A QPointer turns null when its object is destroyed, and the methods
    // then act as if it had not been set.
    QPointer<Storage> m_storage;
    QPointer<Sync> m_sync;
    // Kept so that reconnect() can cut exactly these connections.
    QMetaObject::Connection m_messagesConnection, m_removedConnection, m_sessionConnection;
    QString m_sessionId, m_messageId;
    // The session id last reported to the sync engine.
    QString m_visibleSent;
    // `m_removed` is not a property but feeds `gone`: the storage's removal signal sets it, and a
    // new session id clears it.
    bool m_loaded = false, m_found = false, m_gone = false, m_removed = false;
    QString m_kind, m_text, m_title, m_subtitle, m_icon, m_statusMark;
    QVariantMap m_message, m_tool;
    QVariantList m_children;
    // An invalid QVariant while the session is unknown or has no metadata.
    QVariant m_metadata;
    std::shared_ptr<const Message> m_shown; // the message the maps were made from
    bool m_hasShown = false;
};

} // namespace tandry
