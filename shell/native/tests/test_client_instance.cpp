/*
 * Checks that named client instances keep their data apart from the user's own. Names go through
 * clientInstanceNamed, directly or by way of TANDRY_INSTANCE, and the resulting service name and
 * data folder are then used to open token storages and key-value documents. Everything lands below
 * one temporary folder that all the tests share, which initTestCase must set as the data location
 * before any instance is resolved.
 */
#include "connection/token_storage.h"
#include "native/client_paths.h"
#include "store/key_value_store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::shell;

// The demo runs as an instance of its own: nothing it stores is where the user's own account lives.
class TestClientInstance : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // FileOnly keeps the credentials in files below the instance's data folder, so the test does
    // not depend on a desktop keychain.
    static TokenStorage storageOf(const ClientInstance& instance) {
        return TokenStorage(TokenStorage::Options{instance.keychainService, instance.dataDir,
                                                  TokenStorage::Backend::FileOnly});
    }

private slots:
    // The expected paths below, such as home + "/Tandry", are made of these two settings.
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("Tandry"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    }

    void namesAreChecked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        // The empty name is valid: it stands for the user's own instance.
        QTest::newRow("own") << "" << true;
        QTest::newRow("demo") << "demo" << true;
        QTest::newRow("digits, dash, underscore") << "a-1_b" << true;
        // These two rows fix the length limit: 32 characters pass, 33 do not.
        QTest::newRow("32 characters") << QString(32, 'x') << true;
        QTest::newRow("33 characters") << QString(33, 'x') << false;
        QTest::newRow("a path") << "../own" << false;
        QTest::newRow("a slash") << "a/b" << false;
        QTest::newRow("upper case") << "Demo" << false;
        QTest::newRow("a blank") << "my demo" << false;
    }
    void namesAreChecked() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QString error;
        const auto instance = clientInstanceNamed(name, &error);
        QCOMPARE(instance.has_value(), valid);
        // The error text is set exactly when the name is refused.
        QCOMPARE(error.isEmpty(), valid);
        if (!valid)
            QVERIFY(error.contains("TANDRY_INSTANCE"));
    }

    void theDemoSharesNoKeychainEntryOrDocumentWithTheUsersOwn() {
        const auto own = clientInstanceNamed(QString());
        const auto demo = clientInstanceNamed(QStringLiteral("demo"));
        QVERIFY(own && demo);
        QCOMPARE(own->keychainService, QStringLiteral("Tandry"));
        QCOMPARE(own->dataDir, home.path() + "/Tandry");
        QCOMPARE(demo->keychainService, QStringLiteral("Tandry (demo)"));
        QCOMPARE(demo->dataDir, home.path() + "/Tandry/instances/demo");

        qputenv("TANDRY_INSTANCE", "demo");
        const auto current = currentClientInstance();
        // Unset before the checks, because a failing QVERIFY returns at once and would leave the
        // variable to later tests.
        qunsetenv("TANDRY_INSTANCE");
        QVERIFY(current);
        QCOMPARE(current->dataDir, demo->dataDir);
        // In Qt's permission flags the two low hex digits belong to group and others, so this asks
        // that neither has any access.
        QCOMPARE(QFile::permissions(current->dataDir) & 0x0077, QFileDevice::Permissions());
        QVERIFY(QDir().mkpath(own->dataDir));

        // The user's own credentials, then the demo's sign-in: each instance reads only its own.
        TokenStorage ownTokens = storageOf(*own);
        QVERIFY(QCoro::waitFor(ownTokens.setCredentials({"own-token", "own-secret"})));
        TokenStorage demoTokens = storageOf(*demo);
        QVERIFY(QCoro::waitFor(demoTokens.setCredentials({"demo-token", "demo-secret"})));
        QVERIFY(ownTokens.fallbackPath() != demoTokens.fallbackPath());
        QCOMPARE(QCoro::waitFor(ownTokens.getCredentials())->token, QStringLiteral("own-token"));
        QCOMPARE(QCoro::waitFor(demoTokens.getCredentials())->token, QStringLiteral("demo-token"));
        QVERIFY(QCoro::waitFor(demoTokens.removeCredentials()));
        // Signing out of the demo must leave the user's own credentials in place.
        QCOMPARE(QCoro::waitFor(ownTokens.getCredentials())->token, QStringLiteral("own-token"));

        // Their key-value documents are files of their own.
        {
            // The inner scope ends the demo's store before the user's document is opened.
            KeyValueStore demoDocument(demo->dataDir, QStringLiteral("default"));
            demoDocument.set("server", "demo");
        }
        KeyValueStore ownDocument(own->dataDir, QStringLiteral("default"));
        QVERIFY(!ownDocument.get("server"));
        QVERIFY(ownDocument.filePath() != KeyValueStore(demo->dataDir, QStringLiteral("default")).filePath());
    }
};

// No window is needed, but QCoro::waitFor needs the event loop of a core application.
QTEST_GUILESS_MAIN(TestClientInstance)
#include "test_client_instance.moc"
