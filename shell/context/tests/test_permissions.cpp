/*
 * Tests the shared permissions instance from the caller's side: which commands, windows, origins
 * and URLs it accepts. The expected grant is written out again here instead of being read from the
 * implementation, so a change to the granted table fails until both lists agree. The remaining
 * tests pair accepted input with close variants that must be refused. The instance is constant, so
 * the tests do not depend on their order.
 */
#include "context/permissions.h"

#include <QMap>
#include <QSet>
#include <QTest>

using tandry::shell::Permissions;

class TestPermissions : public QObject {
    Q_OBJECT
    const Permissions& p = Permissions::instance();
    const QString local = Permissions::instance().localOrigin();

private slots:
    void allowListHoldsTheGrantedCommandsOnly() {
        // The grant, module by module, as the page may call it.
        const QMap<QString, QString> granted{
            {"app", "bundle_type identifier name version framework_version"},
            {"event", "emit emit_to listen unlisten"},
            {"http", "fetch fetch_cancel fetch_read_body fetch_send"},
            {"image", "from_bytes from_path new rgba size"},
            {"menu",
             "append create_default get insert is_checked is_enabled items new popup prepend remove "
             "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
             "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
            {"opener", "open_url reveal_item_in_dir"},
            {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
            {"resources", "close"},
            {"tray", "get_by_id new remove_by_id set_icon set_icon_as_template set_menu "
                     "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"},
            {"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
            {"window",
             "available_monitors current_monitor cursor_position get_all_windows inner_position "
             "inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated is_enabled "
             "is_focused is_fullscreen is_maximizable is_maximized is_minimizable is_minimized "
             "is_resizable is_visible monitor_from_point outer_position outer_size primary_monitor "
             "scale_factor theme title"},
        };
        QSet<QString> expected;
        for (auto module = granted.begin(); module != granted.end(); ++module)
            for (const QString& command : module.value().split(' '))
                expected.insert("plugin:" + module.key() + "|" + command);
        // Duplicates collapse in a set, so the count catches a name repeated or lost in the list
        // above, such as a missing space that joins two commands into one.
        QCOMPARE(expected.size(), 92);
        // Set equality fails on a command too many as well as on one too few.
        QCOMPARE(p.allowList(), expected);
        // Both origins must accept each command. This also requires a hosted URL with a scheme and
        // host at build time, since an empty hosted origin is refused.
        for (const QString& command : expected)
            QVERIFY2(p.isAllowed("main", local, command) && p.isAllowed("main", p.hostedOrigin(), command),
                     qPrintable(command));
        QVERIFY(p.isAllowed("main", local, "siri_write_state"));
        // "open_path" belongs to a granted module but is not itself granted, which shows that the
        // full name counts and not the module. "siri_read_state" does the same for the shell's own
        // command.
        for (const char* command : {"plugin:opener|open_path", "plugin:fs|read_file", "plugin:shell|execute",
                                    "plugin:process|exit", "siri_read_state", ""})
            QVERIFY2(!p.isAllowed("main", local, command), command);
    }

    void onlyTheMainWindowOnItsOriginsMayCall() {
        QVERIFY(!p.isAllowed("settings", local, "siri_write_state"));
        QVERIFY(!p.isAllowed("main", "https://evil.example", "siri_write_state"));
        // This begins with the local origin's text, so a prefix comparison would wrongly let it
        // through.
        QVERIFY(!p.isAllowed("main", "tandry://localhost.evil", "plugin:app|name"));
        // Every page of the hosted origin, whatever its path.
        QVERIFY(p.isAllowed("main", p.hostedOrigin() + "/session/abc?x=1#f", "siri_write_state"));
    }

    void openerScope_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/a?b" << true;
        QTest::newRow("http") << "http://example.com" << true;
        // Patterns are written in lower case and match case-sensitively, so this row passes only
        // because the scheme is lower-cased first.
        QTest::newRow("scheme in capitals") << "HTTPS://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@b" << true;
        QTest::newRow("tel") << "tel:+123" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.com" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // Every opener pattern starts with a scheme and is anchored, so a bare host name cannot
        // match.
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
