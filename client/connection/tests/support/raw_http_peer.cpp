/*
 * Serves scripted bytes over plain POSIX sockets from one worker thread. The constructor opens the
 * listener and starts run(), which hands each accepted connection to serve() and takes the next
 * when that returns. Results cross to the test through atomic counters and one locked buffer.
 * Waits for incoming data are cut into 20 ms polls so that the stop flag is soon seen.
 */
#include "support/raw_http_peer.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tandry::testing {
namespace {

// Every wait of the peer ends by itself.
constexpr int kReadLimitMs = 10000;

bool writeAll(int socket, const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        // send() may take part of the bytes, so the loop goes on from where it stopped;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that ends
        // the process.
        const ssize_t written =
            ::send(socket, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        at += written;
    }
    return true;
}

} // namespace

RawHttpPeer::RawHttpPeer(Script script)
    : m_script(std::move(script)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so the system picks a free one, which getsockname() reads back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because run() uses the listener at once.
    m_thread = std::thread([this] { run(); });
}

RawHttpPeer::~RawHttpPeer() {
    // The thread must end before the listener is closed, as run() still polls it; a gate that is
    // waiting delays the join.
    m_stop.store(true);
    m_thread.join();
    ::close(m_listener);
}

QString RawHttpPeer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QByteArray RawHttpPeer::lastRequest() const {
    const std::lock_guard lock(m_mutex);
    return m_lastRequest;
}

bool RawHttpPeer::waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RawHttpPeer::settle() {
    const int asked = m_settleAsked.fetch_add(1) + 1;
    // The event loop runs meanwhile: the peer may be waiting at a gate for it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_settleDone.load() < asked && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void RawHttpPeer::run() {
    while (!m_stop.load()) {
        // Read before the poll: a question asked after it is left for the next round.
        const int asked = m_settleAsked.load();
        pollfd listener{m_listener, POLLIN, 0};
        const int ready = ::poll(&listener, 1, asked > m_settleDone.load() ? 0 : 20);
        if (ready > 0) {
            const int socket = ::accept(m_listener, nullptr, nullptr);
            if (socket >= 0) {
                ++m_connections;
                serve(socket);
                ::close(socket);
            }
            continue;
        }
        // Nothing waits to be taken: whatever connected before the question has been served.
        m_settleDone.store(asked);
    }
}

void RawHttpPeer::serve(int socket) {
    QByteArray received;
    qsizetype headEnd = -1;
    qsizetype length = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadLimitMs);
    while (!m_stop.load() && std::chrono::steady_clock::now() < deadline) {
        // The 4 is the length of the blank line's marker: a head of 60 bytes and a body of 5 are
        // whole at 69.
        if (headEnd >= 0 && received.size() >= headEnd + 4 + length)
            break;
        pollfd peer{socket, POLLIN, 0};
        if (::poll(&peer, 1, 20) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return; // the client left before its request was whole
        received.append(buffer, got);
        if (headEnd < 0 && (headEnd = received.indexOf("\r\n\r\n")) >= 0) {
            // Split at the line feed, a line keeps its carriage return, which trimmed() removes
            // before the number is read.
            for (const QByteArray& line : received.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
        }
    }
    if (headEnd < 0)
        return;
    {
        // Stored before the count rises, so a test that sees the count finds the request.
        const std::lock_guard lock(m_mutex);
        m_lastRequest = received;
    }
    ++m_requests;
    for (qsizetype i = 0; i < m_script.pieces.size(); ++i) {
        // A gate that gave up is noted, and the piece is sent all the same.
        if (i > 0 && m_script.gate && !m_script.gate())
            m_gateFailed.store(true);
        if (!writeAll(socket, m_script.pieces.at(i)))
            return;
    }
    if (!m_script.hold)
        return;
    while (!m_stop.load()) {
        pollfd peer{socket, POLLIN, 0};
        if (::poll(&peer, 1, 20) <= 0)
            continue;
        char buffer[4096];
        if (::recv(socket, buffer, sizeof buffer, 0) <= 0) {
            ++m_closedByClient;
            return;
        }
    }
}

} // namespace tandry::testing
