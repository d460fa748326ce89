#pragma once

#include "native/link_opener.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWindow>

namespace tandry::shell {

class Permissions;

// The only way the QML layer reaches native commands. Every call is checked against the permissions (window
// label, origin, allow-list) before anything runs; a refused call writes and logs nothing.
// The answer is a map {ok: bool, value: any} or {ok: false, error: text}.
class CommandBridge : public QObject {
    Q_OBJECT
public:
    CommandBridge(const Permissions& permissions, QString windowLabel, QString origin,
                  QObject* parent = nullptr);

    Q_INVOKABLE QVariantMap invoke(const QString& command, const QVariantMap& args = {});
    // The page's link handling: normalizes the text and asks the opener; never reports failure to the caller.
    Q_INVOKABLE void openExternal(const QString& url);

    void setWindow(QWindow* window) { m_window = window; }
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

private:
    QVariantMap dispatch(const QString& command, const QVariantMap& args);
    QVariantMap appCommand(const QString& name);
    QVariantMap pathCommand(const QString& name, const QVariantMap& args);
    QVariantMap windowCommand(const QString& name);
    QVariantMap openUrl(const QVariantMap& args);
    QVariantMap siriWriteState(const QVariantMap& args);

    const Permissions& m_permissions;
    QString m_windowLabel;
    QString m_origin;
    QPointer<QWindow> m_window;
    UrlOpener m_opener;
};

} // namespace tandry::shell
