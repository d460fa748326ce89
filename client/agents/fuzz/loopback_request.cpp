// Any request to the sign-in's loopback listener, over a real connection: the listener always answers
// (never hangs, never crashes), and only a GET of "/callback" carrying the expected state is taken, exactly
// once; everything else is refused and the listener keeps waiting.
#include "agents/loopback_redirect.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace tandry::agents;
using tandry::fuzz::check;

namespace {

const QString kState = QStringLiteral("c3RhdGUtb2YtdGhpcy1mbG93LWJhc2U2NHVybC1zdGF0ZQ");

struct Listener {
    LoopbackRedirect redirect;
    int received = 0;
    QUrl url;

    Listener() {
        QObject::connect(&redirect, &LoopbackRedirect::received, [this](const QUrl& at) {
            ++received;
            url = at;
        });
        check(redirect.start(kState));
    }
};

// Sends the bytes and reads the answer until the listener closes the connection.
QByteArray exchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    QEventLoop loop;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, [] { std::abort(); }); // the listener left the request unanswered
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    loop.exec();
    return answer + socket.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tandry::fuzz::startApplication();
    static auto listener = std::make_unique<Listener>();

    QByteArray request(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!request.contains('\n'))
        request += "\r\n"; // a head always ends, so that an answer is due
    const int receivedBefore = listener->received;
    const QByteArray answer = exchange(listener->redirect.port(), request);

    const QByteArray line = answer.left(answer.indexOf("\r\n"));
    check(line == "HTTP/1.1 200 OK" || line == "HTTP/1.1 400 Bad Request" ||
          line == "HTTP/1.1 404 Not Found");
    const bool taken = line == "HTTP/1.1 200 OK";
    check(listener->received == receivedBefore + (taken ? 1 : 0));
    if (!taken) {
        check(listener->redirect.listening());
        return 0;
    }
    // Taken: a GET of /callback with this flow's state; the listener has closed.
    check(request.startsWith("GET /"));
    check(listener->url.path() == u"/callback");
    check(QUrlQuery(listener->url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == kState);
    check(!listener->redirect.listening());
    listener = std::make_unique<Listener>();
    return 0;
}
