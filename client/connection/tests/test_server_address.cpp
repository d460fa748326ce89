/*
 * Checks how a custom server URL is stored, read back, compared and described, and which typed
 * URLs are accepted. A ServerAddress gets a folder and a default URL; a stored setting goes to
 * server-config.json in that folder, and the default applies while there is none. Tests that need
 * a folder make a temporary one, so no setting passes from one test or table row to another. The
 * table for validateServerUrl needs no folder, as that function judges the text alone.
 */
#include "connection/server_address.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tandry;

class ServerAddressTest : public QObject {
    Q_OBJECT

private slots:
    void storesTrimmedAndRemovesBlank() {
        QTemporaryDir dir;
        ServerAddress address(dir.path(), "https://api.example.com");
        QCOMPARE(address.getServerUrl(), QStringLiteral("https://api.example.com"));
        QVERIFY(!address.isUsingCustomServer());

        address.setServerUrl(QStringLiteral("  http://10.0.0.5:3005  "));
        QCOMPARE(address.getServerUrl(), QStringLiteral("http://10.0.0.5:3005"));
        QVERIFY(address.isUsingCustomServer());
        const QString path = dir.path() + "/server-config.json";
        struct stat info {};
        // stat has to succeed before the mode in `info` means anything.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask removes the file type bits; 0600 leaves reading and writing to the owner and
        // nothing to group or others.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the whole object also shows that no other key was written.
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(),
                 (QJsonObject{{"custom-server-url", "http://10.0.0.5:3005"}}));

        // A second object over the same folder reads the same setting.
        QCOMPARE(ServerAddress(dir.path(), "https://api.example.com").getServerUrl(),
                 QStringLiteral("http://10.0.0.5:3005"));

        // After trimming nothing is left, which counts as removing the setting, not as storing an
        // empty address.
        address.setServerUrl(QStringLiteral("   "));
        QCOMPARE(address.getServerUrl(), QStringLiteral("https://api.example.com"));
        // Stores a custom address again, so that the nullopt on the next line has something to
        // remove.
        address.setServerUrl(QStringLiteral("https://x.example"));
        address.setServerUrl(std::nullopt);
        QCOMPARE(address.getServerUrl(), QStringLiteral("https://api.example.com"));
        QVERIFY(!address.isUsingCustomServer());
    }

    // A setting file that does not read is kept aside, not overwritten by the next change.
    // Only another address is a change: the same one typed again, with blanks around it, or the default's
    // own address while the default is in use, is not.
    void wouldChange_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("changes");
        const QString def = "https://default.example";
        QTest::newRow("same custom") << "https://a.example"
                                     << "https://a.example" << false;
        QTest::newRow("same custom with blanks") << "https://a.example"
                                                 << "  https://a.example " << false;
        QTest::newRow("another custom") << "https://a.example"
                                        << "https://b.example" << true;
        // Addresses are compared as text after trimming, not as equivalent URLs, so the slash at
        // the end makes a difference.
        QTest::newRow("a slash more is another address") << "https://a.example"
                                                         << "https://a.example/" << true;
        // An empty stored value means that the default is in use; typing blanks asks for the
        // default again, hence no change.
        QTest::newRow("blank on the default") << ""
                                              << "  " << false;
        QTest::newRow("the default's address on the default") << "" << def << false;
        // The same blank input is a change here, because the address in use would go from the
        // custom one to the default.
        QTest::newRow("blank on a custom: back to the default") << "https://a.example"
                                                                << "" << true;
        QTest::newRow("a custom on the default") << ""
                                                 << "https://a.example" << true;
    }
    void wouldChange() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, changes);
        QTemporaryDir dir;
        ServerAddress address(dir.path(), "https://default.example");
        // For the rows with an empty text this leaves the default in use, as storing a blank
        // removes the setting.
        address.setServerUrl(stored);
        QCOMPARE(address.wouldChange(typed), changes);
    }

    void anUnreadableSettingFileIsSetAside() {
        QTemporaryDir dir;
        const QString path = dir.path() + "/server-config.json";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The JSON breaks off inside a string, as after an interrupted write, so it cannot be
        // parsed.
        file.write("{\"custom-server-url\": \"http://cut");
        // Closing flushes the text to disk before the ServerAddress below reads the file.
        file.close();
        ServerAddress address(dir.path(), "https://api.example.com");
        // A file that cannot be parsed counts as no setting, so the default applies.
        QCOMPARE(address.getServerUrl(), QStringLiteral("https://api.example.com"));
        address.setServerUrl(QStringLiteral("http://127.0.0.1:3005"));
        QCOMPARE(address.getServerUrl(), QStringLiteral("http://127.0.0.1:3005"));
        QFile aside(path + ".unreadable");
        // The old file must now stand under the new name with its bytes unchanged, so its content
        // can still be recovered by hand.
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"custom-server-url\": \"http://cut"));
    }

    void serverInfo_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("hostname");
        QTest::addColumn<int>("port"); // -1: absent
        QTest::addColumn<bool>("custom");
        QTest::newRow("default") << QString() << "api.example.com" << -1 << false;
        QTest::newRow("custom with port") << "http://192.168.1.20:3005"
                                          << "192.168.1.20" << 3005 << true;
        QTest::newRow("custom without port") << "https://tandry.my.host"
                                             << "tandry.my.host" << -1 << true;
        // 443 is the default port of https, so naming it adds nothing and it is reported as
        // absent.
        QTest::newRow("scheme default port") << "https://h.example:443"
                                             << "h.example" << -1 << true;
        // For http the default is 80, so the same 443 is kept and reported.
        QTest::newRow("http on 443 names it") << "http://h.example:443"
                                              << "h.example" << 443 << true;
        // Text without a usable host is shown whole in place of the hostname, so there is still
        // something to display.
        QTest::newRow("not a url") << "not a url at all"
                                   << "not a url at all" << -1 << true;
    }

    void serverInfo() {
        QFETCH(QString, stored);
        QFETCH(QString, hostname);
        QFETCH(int, port);
        QFETCH(bool, custom);
        QTemporaryDir dir;
        ServerAddress address(dir.path(), "https://api.example.com");
        // The default row skips the call, so it tests an object on which nothing was ever set.
        if (!stored.isEmpty())
            address.setServerUrl(stored);
        const ServerInfo info = address.getServerInfo();
        QCOMPARE(info.hostname, hostname);
        // Turns an absent port into the -1 that the table uses, since a row holds a plain int.
        QCOMPARE(info.port.value_or(-1), port);
        QCOMPARE(info.isCustom, custom);
    }

    void validation_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error"); // empty: valid
        QTest::newRow("empty") << ""
                               << "Server URL cannot be empty";
        // Blanks are trimmed before the check for emptiness, so a tab and spaces give the same
        // error as no text.
        QTest::newRow("blanks") << " \t "
                                << "Server URL cannot be empty";
        QTest::newRow("no url") << "just words"
                                << "Invalid URL format";
        // A path alone has neither scheme nor host, so it fails on the format before the protocol
        // is looked at.
        QTest::newRow("relative") << "/v1/updates"
                                  << "Invalid URL format";
        // This one is a well-formed URL with a host, so the error names the protocol instead of
        // the format.
        QTest::newRow("ftp") << "ftp://files.example.com"
                             << "Server URL must use HTTP or HTTPS protocol";
        QTest::newRow("ws") << "ws://x.example"
                            << "Server URL must use HTTP or HTTPS protocol";
        // The right scheme is not enough: with no host there is nothing to connect to.
        QTest::newRow("no host") << "http://"
                                 << "Invalid URL format";
        // A port does not make up for the missing host.
        QTest::newRow("port without host") << "https://:443/v1"
                                           << "Invalid URL format";
        QTest::newRow("space in host") << "https://exa mple.com"
                                       << "Invalid URL format";
        // Accepted, which matches setServerUrl: it trims the same blanks before storing.
        QTest::newRow("blanks around") << "  https://api.example.com \t"
                                       << "";
        QTest::newRow("http") << "http://localhost:3005"
                              << "";
        QTest::newRow("https") << "https://api.example.com"
                               << "";
    }

    void validation() {
        QFETCH(QString, url);
        QFETCH(QString, error);
        const ServerUrlValidation result = validateServerUrl(url);
        // `valid` and `error` must agree: a rejected URL carries a message and an accepted one has
        // none.
        QCOMPARE(result.valid, error.isEmpty());
        QCOMPARE(result.error, error);
    }
};

QTEST_GUILESS_MAIN(ServerAddressTest)
#include "test_server_address.moc"
