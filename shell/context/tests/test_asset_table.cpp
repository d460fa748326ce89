/*
 * Checks path lookup against a small resource fixture, and the assembled start-up context against
 * its expected values. The lookup test is table-driven: each row gives a request and the key it
 * should resolve to, and the test body builds a fresh table for it. The context test runs the real
 * builder, so it also needs the program's own icon resource to be linked in.
 */
#include "context/application_context.h"
#include "context/asset_table.h"

#include <QTest>

using tandry::shell::AssetTable;

class TestAssetTable : public QObject {
    Q_OBJECT
private slots:
    void resolvesPathsAndFallsBackToTheRootPage_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("key");
        QTest::newRow("root") << "/"
                              << "/Main.qml";
        QTest::newRow("empty") << ""
                               << "/Main.qml";
        QTest::newRow("exact file") << "/settings.qml"
                                    << "/settings.qml";
        // One trailing slash is cut before the lookup, so a file is found even when it is asked
        // for like a folder.
        QTest::newRow("trailing slash") << "/settings.qml/"
                                        << "/settings.qml";
        QTest::newRow("page suffix") << "/settings"
                                     << "/settings.qml";
        // Neither "/docs" nor "/docs.qml" is in the fixture, so the folder's own page is chosen
        // ahead of the top-level root page.
        QTest::newRow("folder page") << "/docs"
                                     << "/docs/Main.qml";
        QTest::newRow("percent-decoded") << "/a%20b.txt"
                                         << "/a b.txt";
        QTest::newRow("client route") << "/session/abc"
                                      << "/Main.qml";
    }
    void resolvesPathsAndFallsBackToTheRootPage() {
        QFETCH(QString, request);
        QFETCH(QString, key);
        const AssetTable table(":/fixture", "Main.qml");
        // The rows name four distinct keys, so this size means the fixture holds nothing else;
        // adding a file to it requires a new count.
        QCOMPARE(table.size(), 4);
        QCOMPARE(table.resolve(request), std::optional<QString>(key));
    }

    void readsTheResolvedFile() {
        const AssetTable table(":/fixture", "Main.qml");
        QCOMPARE(table.read("/a%20b.txt"), std::optional<QByteArray>("a b\n"));
        // With no files indexed even the root page is missing, the one case in which "/" resolves
        // to nothing.
        const AssetTable empty(":/nothing-here", "Main.qml");
        QVERIFY(!empty.read("/").has_value());
    }

    void contextCarriesIdentityWindowAndIcon() {
        const auto context = tandry::shell::buildApplicationContext();
        QCOMPARE(context->config.identity.productName, QString("Tandry"));
        QCOMPARE(context->config.identity.version, QString("0.2.0"));
        QCOMPARE(context->config.identity.packageDescription, QString("Tandry desktop app"));
        QCOMPARE(context->config.windows.size(), 1);
        const auto& window = context->config.windows.first();
        QCOMPARE(window.label, QString("main"));
        QCOMPARE(QSize(window.width, window.height), QSize(1280, 800));
        QCOMPARE(QSize(window.minWidth, window.minHeight), QSize(800, 600));
        QCOMPARE(context->config.iconFiles.size(), 5);
        QCOMPARE(context->windowIconSize, 32);
        // 32 x 32 pixels at 4 bytes each.
        QCOMPARE(context->windowIconRgba.size(), 4096);
    }
};

QTEST_GUILESS_MAIN(TestAssetTable)
#include "test_asset_table.moc"
