// tandry-sign-in --server URL --secret BASE64URL
// Signs this computer's Tandry in to an existing account, the way the welcome screen's secret-key sign-in
// does: stores the server address, logs in with a signed challenge and keeps the credentials where the
// program reads them. Used by the run script to connect the program to the local stand-in server.
#include "connection/auth.h"
#include "connection/server_address.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "native/client_paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<int> signIn(QString server, QString secretText) {
    using namespace tandry;
    const auto secret = decodeBase64(secretText, Base64Variant::Url);
    if (!secret || secret->size() != 32) {
        std::fprintf(stderr, "tandry-sign-in: the secret must be 32 bytes in base64url\n");
        co_return 2;
    }
    const QString dataDir = shell::clientDataDir();
    ServerAddress address(dataDir);
    address.setServerUrl(server);
    QNetworkAccessManager network;
    std::optional<QString> token;
    try {
        token = co_await authGetToken(&network, address.getServerUrl(), *secret);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tandry-sign-in: login failed: %s\n", error.what());
        co_return 1;
    }
    if (!token) {
        std::fprintf(stderr, "tandry-sign-in: the server gave no token\n");
        co_return 1;
    }
    TokenStorage::Options options;
    options.fallbackDir = dataDir;
    TokenStorage storage(options);
    AuthCredentials credentials{*token, secretText};
    const bool stored = co_await storage.setCredentials(credentials);
    if (!stored) {
        std::fprintf(stderr, "tandry-sign-in: the credentials could not be stored\n");
        co_return 1;
    }
    std::printf("Signed in to %s as account %s\n", qPrintable(address.getServerUrl()),
                qPrintable(parseToken(*token)));
    co_return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandry"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("server"), QStringLiteral("The server address."), QStringLiteral("url")});
    parser.addOption({QStringLiteral("secret"), QStringLiteral("The account secret (base64url)."),
                      QStringLiteral("secret")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("server")) || !parser.isSet(QStringLiteral("secret")))
        parser.showHelp(2);

    int exitCode = 1;
    QTimer::singleShot(0, &app, [&] {
        [](int* code, QString server, QString secret) -> QCoro::Task<> {
            *code = co_await signIn(server, secret);
            QCoreApplication::quit();
        }(&exitCode, parser.value(QStringLiteral("server")), parser.value(QStringLiteral("secret")));
    });
    app.exec();
    return exitCode;
}
