// The usage panel against the stand-in: the period's query reaches the server, the totals skip values
// that are not numbers, and a refusal shows the server's text.
#include "settings/usage_model.h"
#include "sync_harness.h"

#include <QDateTime>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

class UsagePanelRoad : public QObject {
    Q_OBJECT

    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP(qPrintable(standIn.missingReason()));
    }

    void totalsFromTheServer() {
        const StandIn::Account account = standIn.createAccount();
        const double now = double(QDateTime::currentSecsSinceEpoch());
        const QJsonArray rows{
            QJsonObject{{"timestamp", now - 3 * 86400},
                        {"tokens", QJsonObject{{"opus", 1200000}, {"haiku", "lots"}}},
                        {"cost", QJsonObject{{"opus", 1.5}}}},
            QJsonObject{{"timestamp", now - 86400},
                        {"tokens", QJsonObject{{"opus", 300000}, {"haiku", 4000}}},
                        {"cost", QJsonObject{{"opus", 0.25}, {"haiku", QJsonValue()}}}},
            QJsonObject{{"timestamp", now - 20 * 86400}, {"tokens", QJsonObject{{"opus", 999}}}},
        };
        standIn.control("PUT", "/control/accounts/" + account.id + "/usage", QJsonObject{{"usage", rows}});

        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        UsageModel panel;
        panel.setSync(client.sync.get());
        QVERIFY(panel.authenticated());
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading(), 10000);
        QCOMPARE(panel.error(), QString());
        QCOMPARE(panel.totalTokensText(), QString("1.50M")); // the 20-day-old row is outside the 7 days
        QCOMPARE(panel.totalCostText(), QString("$1.7500"));
        QCOMPARE(panel.bars().size(), 2);
        QCOMPARE(panel.byModel().size(), 2);

        panel.setPeriod("30days");
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading(), 10000);
        QCOMPARE(panel.bars().size(), 3);

        standIn.control(
            "PUT", "/control/accounts/" + account.id + "/usage",
            QJsonObject{{"usage", QJsonArray()},
                        {"failure", QJsonObject{{"status", 403}, {"error", "Usage is not available"}}}});
        panel.reload();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading(), 10000);
        QCOMPARE(panel.error(), QString("Usage is not available"));
    }
};

QTEST_MAIN(UsagePanelRoad)
#include "test_usage_panel.moc"
