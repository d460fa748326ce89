// [TANDRY_INSTANCE=name] tandry-sign-in --server URL < secret
// Signs this computer's Tandry (or the named instance of it) in to an existing account, the way the welcome
// screen's secret-key sign-in does: stores the server address, logs in with a signed challenge and keeps the
// credentials where the program reads them. Used by the run script to connect the program to the local
// stand-in server. The account secret (base64url) comes on standard input, never on the command line, where
// every user of the computer could read it from the process table.
#include "connection/auth.h"
#include "connection/server_address.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "memory/core_dumps.h"
#include "native/client_paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QCoro::Task<int> signIn(QString server, QString secretText) {
    using namespace tandry;
    const auto secret = decodeBase64(secretText, Base64Variant::Url);
    if (!secret || secret->size() != 32) {
        std::fprintf(stderr, "tandry-sign-in: the secret must be 32 bytes in base64url\n");
        co_return 2;
    }
    // The instance the program will run as (TANDRY_INSTANCE): a demo signs in to its own, never the user's.
    QString instanceError;
    const auto instance = shell::currentClientInstance(&instanceError);
    if (!instance) {
        std::fprintf(stderr, "tandry-sign-in: %s\n", qPrintable(instanceError));
        co_return 2;
    }
    const QString dataDir = instance->dataDir;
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
    options.service = instance->keychainService;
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
    tandry::memory::forbidCoreDumps(); // it reads the account secret
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandry"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("server"), QStringLiteral("The server address."), QStringLiteral("url")});
    parser.setApplicationDescription(
        QStringLiteral("Reads the account secret (base64url) from the first line of standard input."));
    parser.process(app);
    if (!parser.isSet(QStringLiteral("server")))
        parser.showHelp(2);
    std::string line;
    std::getline(std::cin, line);
    const QString secret = QString::fromStdString(line).trimmed();

    int exitCode = 1;
    QTimer::singleShot(0, &app, [&] {
        [](int* code, QString server, QString secret) -> QCoro::Task<> {
            *code = co_await signIn(server, secret);
            QCoreApplication::quit();
        }(&exitCode, parser.value(QStringLiteral("server")), secret);
    });
    app.exec();
    return exitCode;
}
