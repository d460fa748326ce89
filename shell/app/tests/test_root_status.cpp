/*
 * Checks the wording RootStatus gives for a connection status and a session count in English,
 * Polish and Russian. Each table row loads its language, sets both values on a fresh RootStatus
 * and compares two translated texts and a colour key. The loaded language outlives a row, so
 * English is restored between rows.
 */
#include "app/root_status.h"
#include "text/translations.h"

#include <QTest>

using tandry::shell::RootStatus;

class TestRootStatus : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, even a failed one.
    void cleanup() { tandry::initTranslations(QStringLiteral("en"), {}); }

    void saysStatusAndCountInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("countText");
        // The key stays in English whatever the language: the Polish "rozłączono" row still
        // expects "disconnected".
        QTest::addColumn<QString>("colorKey");
        QTest::newRow("en one") << "en"
                                << "connected" << 1 << "connected"
                                << "1 session"
                                << "connected";
        QTest::newRow("en none") << "en"
                                 << "connecting" << 0 << "connecting"
                                 << "0 sessions"
                                 << "connecting";
        QTest::newRow("en signed out") << "en"
                                       << "signed out" << 2 << "signed out"
                                       << "2 sessions"
                                       << "default";
        // A status outside the known set reads "unknown" instead of appearing raw.
        QTest::newRow("en unknown") << "en"
                                    << "weird" << 2 << "unknown"
                                    << "2 sessions"
                                    << "default";
        // Polish has separate plural forms: 3 takes "sesje", 5 takes "sesji".
        QTest::newRow("pl few") << "pl"
                                << "disconnected" << 3 << "rozłączono"
                                << "3 sesje"
                                << "disconnected";
        QTest::newRow("pl many") << "pl"
                                 << "error" << 5 << "błąd"
                                 << "5 sesji"
                                 << "error";
        // Russian uses the singular for 21, so a plain count == 1 test would fail here.
        QTest::newRow("ru one") << "ru"
                                << "connected" << 21 << "подключено"
                                << "21 сессия"
                                << "connected";
    }
    void saysStatusAndCountInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, status);
        QFETCH(int, count);
        QFETCH(QString, statusText);
        QFETCH(QString, countText);
        QFETCH(QString, colorKey);
        // A language that did not load stops the row here, before any text is compared.
        QCOMPARE(tandry::initTranslations(language, {}), language);
        RootStatus root;
        root.setConnectionStatus(status);
        root.setSessionCount(count);
        QCOMPARE(root.connectionText(), statusText);
        QCOMPARE(root.sessionCountText(), countText);
        QCOMPARE(root.statusColorKey(), colorKey);
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRootStatus)
#include "test_root_status.moc"
