#pragma once

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace tandry::shell {

// Keeps one running Tandry per user: a later launch hands its link (or nothing, to bring the window forward)
// to the running one and exits.
//
// The socket lives in a folder only the user can enter, and both ends check that the other runs as the same
// user. Which launch runs is decided by a lock beside the socket, held for the life of the running one, so
// two launches at the same moment never both take over the socket.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath` is the full path of the local socket; its lock is the same path with ".lock" added.
    // `user` is the user id the other end must run as (the tests pass another one).
    explicit SingleInstance(QString socketPath, uid_t user = currentUser(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static uid_t currentUser();

    // The socket's path for this user: in $XDG_RUNTIME_DIR, or in a private folder of ours in the temporary
    // folder when that is unset; a named client instance has a socket of its own. None when no such folder is
    // private to the user.
    static std::optional<QString> defaultSocketPath(const QString& instance = {});

    enum class Launch { Running, Forwarded, Unanswered };
    // Makes this launch the running one, or hands `message` to the running one. Keeps trying for up to
    // `timeoutMs`: the one holding the lock may not listen yet (it is starting) or no longer (it is ending,
    // and this launch takes over once it lets go).
    Launch launch(const QString& message, int timeoutMs = 3000);

    // True when this launch became the running one: it holds the lock and listens for later launches.
    // False when another launch holds it.
    bool claim();
    // True when a running instance took the message; this process should then exit. Waits up to
    // `timeoutMs` for the running one to start listening.
    bool forwardToRunning(const QString& message, int timeoutMs = 3000) const;

signals:
    void messageReceived(const QString& message);

private:
    // Sends the message when a listener answers the connection: whether it took it. None when no one listens.
    std::optional<bool> sendToListener(const QString& message, const QDeadlineTimer& deadline) const;

    QString m_socketPath;
    uid_t m_user;
    int m_lock = -1;
    QLocalServer m_server;
};

// The folder `path` made ready for the socket: created 0700 when missing, and accepted only when it is a real
// folder (no link) owned by `user` that no one else may enter.
bool ensurePrivateFolder(const QString& path, uid_t user);

} // namespace tandry::shell
