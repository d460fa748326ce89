#pragma once

#include "frame/route_table.h"

#include <QObject>
#include <QVariantList>

namespace tandry::frame {

// The one route stack of the client. The home route is always at the bottom; every other entry is a path the
// route table resolved (or the not-found screen for one it could not). The QML router follows the signals.
class Navigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(QVariantMap current READ current NOTIFY changed)
    Q_PROPERTY(QString selectedSessionId READ selectedSessionId NOTIFY changed)
public:
    // One entry of the stack, as QML sees it.
    struct Entry {
        quint64 key = 0; // unique for the life of the navigator
        QString path;
        QString pattern; // empty for an unknown path
        QVariantMap params;
        bool found = false;
        QVariantMap toMap() const;
    };

    explicit Navigator(QObject* parent = nullptr);

    // Pushes the path's screen; "/" goes home, and "/new" while a new-session screen is open brings that one
    // back to the top instead of stacking another.
    Q_INVOKABLE void push(const QString& path);
    Q_INVOKABLE void replace(const QString& path);
    Q_INVOKABLE bool back(); // false at home: nothing to go back to
    Q_INVOKABLE void popToHome();
    // Opens a path as the start of the program does: the home route beneath it, nothing else.
    Q_INVOKABLE void openDeepLink(const QString& path);
    // Opens "/session/<id>" with at most one session screen in the stack: an open one and everything above it
    // make way for the new one.
    Q_INVOKABLE void navigateToSession(const QString& sessionId);
    Q_INVOKABLE QVariantMap entryAt(int index) const;
    // What a path would show, without navigating: {found, screen, headerShown, title, titleKey, ...}.
    Q_INVOKABLE QVariantMap describe(const QString& path) const;

    QString currentPath() const { return m_stack.back().path; }
    int depth() const { return int(m_stack.size()); }
    QVariantMap current() const { return m_stack.back().toMap(); }
    const std::vector<Entry>& stack() const { return m_stack; }
    // The session open at the top of the stack (its id from a "/session/<id>..." path), for the sidebar's
    // selection on wide windows.
    QString selectedSessionId() const;

signals:
    // Exactly one of these follows each change, then `changed`.
    void pushed(const QVariantMap& entry);
    void replaced(const QVariantMap& entry);
    void popped(int count);                  // entries removed from the top
    void reset(const QVariantList& entries); // the whole stack was rebuilt
    void changed();

private:
    Entry makeEntry(const QString& path);

    std::vector<Entry> m_stack;
    quint64 m_nextKey = 1;
};

} // namespace tandry::frame
