/*
 * Decides by a file lock which launch is the running one, and carries one line of text from a
 * later launch to it over a local socket. The running side claims the lock, clears a leftover
 * socket and listens; each accepted connection is checked for its user, read up to a newline,
 * answered with "ok" and reported through messageReceived. The sending side connects, checks the
 * user in turn, writes its line and waits for that answer. launch alternates between claiming and
 * sending until one of them settles the matter or time runs out.
 */
#include "native/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandry::shell {

namespace {

constexpr qsizetype maxMessageBytes = 4096;

// The user id of the process at the other end of a connected local socket, or none.
std::optional<uid_t> peerUser(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

// The digest gives the name a fixed-length part whatever the group's length. Both values go into
// one arg call, so a percent sign in the instance name is not taken for a placeholder.
QString socketName(const QString& instance) {
    const QByteArray group = QByteArrayLiteral(TANDRY_APP_GROUP);
    const QByteArray digest = QCryptographicHash::hash(group, QCryptographicHash::Sha256).toHex().left(12);
    if (!instance.isEmpty())
        return QStringLiteral("tandry-%1-%2.sock").arg(QString::fromLatin1(digest), instance);
    return QStringLiteral("tandry-%1.sock").arg(QString::fromLatin1(digest));
}

} // namespace

bool ensurePrivateFolder(const QString& path, uid_t user) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(native.constData(), &info) != 0)
        return false;
    // Any group or other bit disqualifies the folder: 0755 & 077 leaves 055, while 0700 leaves 0.
    return S_ISDIR(info.st_mode) && info.st_uid == user && (info.st_mode & 077) == 0;
}

SingleInstance::SingleInstance(QString socketPath, uid_t user, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_user(user) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            // Connected ahead of the user check, so that the abort below also leads to the
            // socket's deletion.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // A failed lookup yields no value, which equals no user id, so such a connection is
            // dropped too.
            if (peerUser(socket->socketDescriptor()) != m_user) {
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > maxMessageBytes)
                        socket->abort();
                    return;
                }
                // The extra byte is for the newline: a text of 4096 bytes still arrives whole.
                const QByteArray line = socket->readLine(maxMessageBytes + 1);
                if (!line.endsWith('\n')) { // longer than a link can be: never act on a cut one
                    socket->abort();
                    return;
                }
                const QString message = QString::fromUtf8(line).trimmed();
                socket->write("ok\n"); // tells the later launch that it may leave
                // Closes once the pending answer has been written, so the "ok" is not lost.
                socket->disconnectFromServer();
                emit messageReceived(message);
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    if (m_lock >= 0) {
        // Closing the server removes its socket file. This must come before the lock is released,
        // or it could delete the socket of a launch that has just taken over.
        m_server.close();
        ::close(m_lock); // releases the lock
    }
}

uid_t SingleInstance::currentUser() {
    return ::getuid();
}

std::optional<QString> SingleInstance::defaultSocketPath(const QString& instance) {
    const uid_t user = currentUser();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(runtime)))
        folder = QFile::decodeName(runtime);
    else
        folder = QDir::tempPath() + QStringLiteral("/tandry-%1").arg(user);
    // A runtime folder that fails the check gives no path at all; the temporary folder is not
    // tried instead.
    if (!ensurePrivateFolder(folder, user))
        return std::nullopt;
    return folder + QLatin1Char('/') + socketName(instance);
}

bool SingleInstance::claim() {
    if (m_lock >= 0)
        return true;
    const QByteArray lockPath = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The kernel drops this lock when the process ends, even in a crash, so the lock file may stay
    // on disk without blocking the next launch. Close-on-exec keeps a started program from holding
    // it on.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lock = fd;
    // Only the lock's holder gets here: a socket left behind belongs to an instance that has ended.
    QLocalServer::removeServer(m_socketPath);
    m_server.listen(m_socketPath);
    return true;
}

SingleInstance::Launch SingleInstance::launch(const QString& message, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (claim())
            return Launch::Running;
        // No value means nobody listened, so the loop tries again. A connection that was made but
        // not confirmed ends the attempt.
        if (const auto taken = sendToListener(message, deadline))
            return *taken ? Launch::Forwarded : Launch::Unanswered;
        if (deadline.hasExpired())
            return Launch::Unanswered;
        QThread::msleep(50);
    }
}

bool SingleInstance::forwardToRunning(const QString& message, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // The running one may hold the lock a moment before it listens.
    for (;;) {
        if (const auto taken = sendToListener(message, deadline))
            return *taken;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

std::optional<bool> SingleInstance::sendToListener(const QString& message,
                                                   const QDeadlineTimer& deadline) const {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    // Checked before the write, so the message does not reach another user's process.
    if (peerUser(socket.socketDescriptor()) != m_user) {
        socket.abort();
        return false;
    }
    socket.write(message.toUtf8() + '\n');
    // The running one answers once it has taken the line.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(16) == "ok\n";
}

} // namespace tandry::shell
