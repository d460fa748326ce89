#include "context/permissions.h"

#include <QTest>

using tandry::shell::Permissions;

class TestPermissions : public QObject {
    Q_OBJECT
    const Permissions& p = Permissions::instance();
    const QString local = Permissions::instance().localOrigin();

private slots:
    void allowListHoldsTheGrantedCommandsOnly() {
        QCOMPARE(p.allowList().size(), 92);
        for (const char* command : {"plugin:opener|open_url", "plugin:app|version", "plugin:http|fetch",
                                    "plugin:window|title", "plugin:menu|set_as_windows_menu_for_nsapp"})
            QVERIFY2(p.isAllowed("main", local, command), command);
        QVERIFY(p.isAllowed("main", local, "siri_write_state"));
        for (const char* command : {"plugin:opener|open_path", "plugin:fs|read_file", "plugin:shell|execute",
                                    "plugin:process|exit", "siri_read_state", ""})
            QVERIFY2(!p.isAllowed("main", local, command), command);
    }

    void onlyTheMainWindowOnItsOriginsMayCall() {
        QVERIFY(!p.isAllowed("settings", local, "siri_write_state"));
        QVERIFY(!p.isAllowed("main", "https://evil.example", "siri_write_state"));
        QVERIFY(!p.isAllowed("main", "tandry://localhost.evil", "plugin:app|name"));
        // Every page of the hosted origin, whatever its path.
        QVERIFY(p.isAllowed("main", p.hostedOrigin() + "/session/abc?x=1#f", "siri_write_state"));
    }

    void openerScope_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/a?b" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@b" << true;
        QTest::newRow("tel") << "tel:+123" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.com" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no scheme") << "example.com" << false;
    }
    void openerScope() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(p.openerScopeAllows(url), allowed);
    }

    void fetchScopeTakesAnyHttpUrl() {
        QVERIFY(p.fetchScopeAllows("https://api.example.com/v1/x"));
        QVERIFY(p.fetchScopeAllows("http://127.0.0.1:3000/"));
        QVERIFY(!p.fetchScopeAllows("file:///tmp/x"));
    }
};

QTEST_GUILESS_MAIN(TestPermissions)
#include "test_permissions.moc"
