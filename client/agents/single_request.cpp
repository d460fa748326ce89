/*
 * Sends one HTTP/1.1 request over a raw socket and reads the answer by hand, so nothing below it
 * can repeat the request. sendSingleRequest starts a call object and waits for its finished
 * signal. Socket signals then drive it: a connection leads to write, and incoming bytes are
 * collected and handed to parse, which reads the head once and then looks for the end of the body.
 * Finish, fail, both time limits and the end of the scope all lead to end, where the first outcome
 * wins. The stage in the answer tells the caller whether the request may have reached the peer.
 */
#include "agents/single_request.h"

#include <QCoroSignal>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace tandry::agents {
namespace {

// Checked only while the blank line that ends the head is still missing; a body has no limit here.
constexpr qsizetype kHeadLimit = 65536;

// Serves a single request: the parse state is never reset, and finished is emitted once.
class SingleCall : public QObject {
    Q_OBJECT
public:
    explicit SingleCall(SingleRequest request)
        : m_request(std::move(request)) {
        m_connectLimit.setSingleShot(true);
        m_limit.setSingleShot(true);
        connect(&m_connectLimit, &QTimer::timeout, this, [this] { fail(true, QStringLiteral("timed out")); });
        connect(&m_limit, &QTimer::timeout, this, [this] { fail(true, QStringLiteral("timed out")); });
        const auto ready = [this] {
            write();
        };
        // With TLS, connected comes before the handshake is done, so the request waits for
        // encrypted. Plain HTTP writes at once.
        connect(&m_socket, &QSslSocket::connected, this, [this, ready] {
            if (!m_tls)
                ready();
        });
        connect(&m_socket, &QSslSocket::encrypted, this, ready);
        // The connect limit covers the time until the socket has no bytes left to write. After
        // that only the limit for the whole call runs, so a slow answer is not taken for a failed
        // connection.
        connect(&m_socket, &QSslSocket::bytesWritten, this, [this](qint64) {
            if (m_writing && m_socket.bytesToWrite() == 0) {
                m_writing = false;
                m_connectLimit.stop();
            }
        });
        connect(&m_socket, &QSslSocket::readyRead, this, [this] {
            m_buffer += m_socket.readAll();
            parse(false);
        });
        // Bytes may still be unread when the peer closes, so they are parsed first. For a body
        // without a stated length, the close itself is what completes the answer.
        connect(&m_socket, &QSslSocket::disconnected, this, [this] {
            m_buffer += m_socket.readAll();
            parse(true);
            if (!m_done)
                fail(false, QStringLiteral("connection closed"));
        });
        connect(&m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                return; // "disconnected" decides
            fail(false, m_socket.errorString());
        });
        if (m_request.scope)
            connect(m_request.scope.data(), &QObject::destroyed, this, [this] {
                // Set before fail, because fail emits finished and the waiting coroutine may copy
                // the answer from there.
                m_answer.aborted = true;
                fail(false, QStringLiteral("aborted"));
            });
    }

    void start() {
        const QUrl& url = m_request.url;
        m_tls = url.scheme() == u"https";
        // Fails before a timer or the socket starts, so the stage stays NotSent. The finished
        // signal is then emitted inside start, before anyone waits for it.
        if (!url.isValid() || url.host().isEmpty() || (!m_tls && url.scheme() != u"http")) {
            fail(false, QStringLiteral("Invalid request address"));
            return;
        }
        m_connectLimit.start(m_request.connectTimeoutMs);
        m_limit.start(m_request.timeoutMs);
        const quint16 port = quint16(url.port(m_tls ? 443 : 80));
        if (m_tls)
            m_socket.connectToHostEncrypted(url.host(), port);
        else
            m_socket.connectToHost(url.host(), port);
    }

    bool done() const { return m_done; }
    SingleAnswer answer() const { return m_answer; }

signals:
    void finished();

private:
    void write() {
        QByteArray head = m_request.method + ' ' + m_request.url.path(QUrl::FullyEncoded).toUtf8();
        if (head.endsWith(' '))
            head += '/';
        if (m_request.url.hasQuery())
            head += '?' + m_request.url.query(QUrl::FullyEncoded).toUtf8();
        head += " HTTP/1.1\r\nHost: " + m_request.url.authority(QUrl::FullyEncoded).toUtf8() +
                "\r\nConnection: close\r\nAccept: application/json\r\nContent-Length: " +
                QByteArray::number(m_request.body.size()) + "\r\n";
        for (const auto& [name, value] : m_request.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        // From here on the peer may hold the request, or part of it: a failure no longer lets it go
        // elsewhere.
        m_answer.stage = SingleAnswer::Stage::Sent;
        m_writing = true;
        m_socket.write(head + m_request.body);
    }

    // Runs again on each arrival over the whole buffer. It returns without a result while more
    // bytes are needed; `closed` says that none will come, which turns waiting into a result or an
    // error.
    void parse(bool closed) {
        if (m_done)
            return;
        if (m_bodyStart < 0) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > kHeadLimit)
                    fail(false, QStringLiteral("answer head too large"));
                return;
            }
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            // "HTTP/1.1 200 OK" splits into three parts, and the second gives the status 200.
            // Trimming drops the "\r" left by splitting at "\n".
            const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
            bool ok = false;
            m_answer.status = status.value(1).toInt(&ok);
            if (!status.value(0).startsWith("HTTP/1.") || !ok) {
                fail(false, QStringLiteral("not an HTTP answer"));
                return;
            }
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    m_length = value.toLongLong();
                else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                    m_chunked = true;
            }
            // Skips the four bytes of the blank line. A value of 0 or more also marks the head as
            // read, so later calls go straight to the body.
            m_bodyStart = end + 4;
        }
        const QByteArray body = m_buffer.mid(m_bodyStart);
        if (m_chunked) {
            QByteArray decoded;
            qsizetype at = 0;
            // Decodes from the first chunk on every call, so no position has to be kept between
            // arrivals. For "5\r\nhello\r\n0\r\n\r\n" the first size line ends at 1, the data is
            // taken from 3, and the next chunk starts at 10, where size 0 finishes with "hello".
            while (true) {
                const qsizetype lineEnd = body.indexOf("\r\n", at);
                if (lineEnd < 0)
                    break;
                bool ok = false;
                // The size is hexadecimal and may be followed by extensions after a semicolon:
                // "1a;x=y" is 26 bytes.
                const qsizetype size =
                    body.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok)
                    return fail(false, QStringLiteral("bad chunk"));
                if (size == 0)
                    return finish(decoded);
                // Waits until the data and its closing line break are both there.
                if (body.size() < lineEnd + 2 + size + 2)
                    break;
                decoded += body.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
            }
            if (closed)
                fail(false, QStringLiteral("answer cut off"));
            return;
        }
        // Bytes beyond the stated length are dropped; a close before it is reached is an error,
        // not a short body.
        if (m_length >= 0) {
            if (body.size() >= m_length)
                return finish(body.left(m_length));
            if (closed)
                fail(false, QStringLiteral("answer cut off"));
            return;
        }
        // With neither chunks nor a length, the body lasts until the peer closes.
        if (closed)
            finish(body);
    }

    void finish(const QByteArray& body) {
        m_answer.stage = SingleAnswer::Stage::Answered;
        m_answer.body = body;
        end();
    }

    void fail(bool timedOut, const QString& error) {
        if (m_done)
            return;
        m_answer.timedOut = timedOut;
        m_answer.error = error;
        if (m_answer.stage == SingleAnswer::Stage::Answered)
            m_answer.stage = SingleAnswer::Stage::Sent;
        end();
    }

    void end() {
        if (m_done)
            return;
        m_done = true;
        m_connectLimit.stop();
        m_limit.stop();
        // Aborting a connected socket emits disconnected, which would run the handler above again,
        // so its signals are cut first.
        m_socket.disconnect(this);
        m_socket.abort();
        emit finished();
    }

    SingleRequest m_request;
    QSslSocket m_socket;
    QTimer m_connectLimit;
    QTimer m_limit;
    QByteArray m_buffer;
    // -1 until the whole head has arrived.
    qsizetype m_bodyStart = -1;
    // -1 means that the head gave no length, which differs from a length of 0.
    qint64 m_length = -1;
    bool m_chunked = false;
    bool m_tls = false;
    bool m_writing = false;
    bool m_done = false;
    SingleAnswer m_answer;
};

} // namespace

QCoro::Task<SingleAnswer> sendSingleRequest(SingleRequest request) {
    auto call = std::make_unique<SingleCall>(std::move(request));
    call->start();
    // A call that already failed inside start has emitted finished, and waiting for it now would
    // never end.
    if (!call->done())
        co_await qCoro(call.get(), &SingleCall::finished);
    const SingleAnswer answer = call->answer();
    call.release()->deleteLater(); // its socket may still be inside the signal that ended it
    co_return answer;
}

} // namespace tandry::agents

#include "single_request.moc"
