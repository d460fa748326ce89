// The log viewer's list model following the log, the device info groups and the build constants' masking.
#include "connection/log.h"
#include "dev/build_constants.h"
#include "dev/device_info.h"
#include "dev/log_feed.h"
#include "dev/todo_demo_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;

namespace {

QString detailOf(const QVariantList& groups, const QString& group, const QString& row) {
    for (const QVariant& g : groups) {
        if (g.toMap().value("title") != group)
            continue;
        for (const QVariant& r : g.toMap().value("rows").toList()) {
            if (r.toMap().value("title") == row)
                return r.toMap().value("detail").toString();
        }
    }
    return QStringLiteral("<missing>");
}

QJsonObject parsed(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class DevModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Each step of the log, and how the feed reports it: rows inserted, removed, or the whole list reset.
    void theFeedFollowsTheLog_data() {
        QTest::addColumn<int>("before"); // lines in the log when the feed starts
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("resets");
        QTest::newRow("seed an empty log") << 0 << "seed" << 3 << 3 << 0 << 0;
        QTest::newRow("seed a log with lines") << 2 << "seed" << 2 << 0 << 0 << 0;
        QTest::newRow("one line") << 2 << "log" << 3 << 1 << 0 << 0;
        QTest::newRow("the same line again") << 1 << "same" << 2 << 1 << 0 << 0;
        QTest::newRow("a full log drops the oldest") << Log::maxLogs << "log" << Log::maxLogs << 1 << 1 << 0;
        QTest::newRow("clear") << 4 << "clear" << 0 << 0 << 0 << 1;
        QTest::newRow("test entry") << 0 << "test" << 1 << 1 << 0 << 0;
    }
    void theFeedFollowsTheLog() {
        QFETCH(int, before);
        QFETCH(QString, step);
        Log log;
        for (int i = 0; i < before; ++i)
            log.log(QStringLiteral("line %1").arg(i));
        LogFeed feed(&log);
        QCOMPARE(feed.count(), before);
        QSignalSpy inserted(&feed, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&feed, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&feed, &QAbstractItemModel::modelReset);
        if (step == "seed")
            feed.seed();
        else if (step == "log")
            log.log(QStringLiteral("new"));
        else if (step == "same")
            log.log(QStringLiteral("line 0"));
        else if (step == "clear")
            feed.clear();
        else
            feed.addTestEntry();
        QTEST(feed.count(), "count");
        QTEST(int(inserted.count()), "inserted");
        QTEST(int(removed.count()), "removed");
        QTEST(int(resets.count()), "resets");
        // Whatever the step, the rows are the log's lines.
        QCOMPARE(feed.lines(), log.getLogs());
        QCOMPARE(feed.allText(), log.getLogs().join('\n'));
        if (step == "test")
            QVERIFY(feed.lines().value(0).startsWith("Test log entry at "));
    }

    void theViewerSeedsOnceAcrossOpenings() {
        Log log;
        LogFeed{&log}.seed();
        LogFeed{&log}.seed();
        QCOMPARE(log.getLogs(), (QStringList{"Logger initialized", "Sample debug message",
                                             "Application started successfully"}));
    }

    void aGoneFeedNoLongerListens() {
        Log log;
        { LogFeed feed(&log); }
        log.log("after"); // would call into the destroyed feed
        QCOMPARE(log.getCount(), 1);
    }

    void deviceInfo_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("density");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("diagonal");
        QTest::addColumn<QString>("physicalWidth");
        QTest::addColumn<QString>("aspect");
        QTest::newRow("desktop window") << 1280.0 << 800.0 << 2.0 << "Tablet"
                                        << "9.4\""
                                        << "2560 px"
                                        << "0.625";
        QTest::newRow("small window") << 800.0 << 480.0 << 1.0 << "Phone"
                                      << "5.8\""
                                      << "800 px"
                                      << "0.600";
        QTest::newRow("fractional density rounds") << 375.0 << 667.0 << 1.5 << "Phone"
                                                   << "4.8\""
                                                   << "563 px"
                                                   << "1.779";
        QTest::newRow("no width yet") << 0.0 << 0.0 << 1.0 << "Phone"
                                      << "0.0\""
                                      << "0 px"
                                      << "N/A";
    }
    void deviceInfo() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, density);
        DeviceMeasures measures;
        measures.windowWidth = width;
        measures.windowHeight = height;
        measures.pixelDensity = density;
        const QVariantList groups = deviceInfoGroups(measures);
        QTEST(detailOf(groups, "Device Detection", "Device Type"), "type");
        QTEST(detailOf(groups, "Device Detection", "Diagonal"), "diagonal");
        QTEST(detailOf(groups, "Screen Dimensions", "Physical Width"), "physicalWidth");
        QTEST(detailOf(groups, "Screen Dimensions", "Aspect Ratio"), "aspect");
        QCOMPARE(detailOf(groups, "Device Detection", "Points per Inch"), QString("160"));
        QCOMPARE(detailOf(groups, "App Info", "Build Number"), QString("N/A"));
        QCOMPARE(detailOf(groups, "Safe Area Insets", "Top"), QString("0 px"));
    }

    void masking_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain values stay") << R"({"serverUrl":"https://x","n":3})"
                                           << R"({"n":3,"serverUrl":"https://x"})";
        QTest::newRow("a key by name") << R"({"postHogKey":"phc_1"})"
                                       << R"({"postHogKey":"••••••••"})";
        QTest::newRow("nested at any depth") << R"({"extra":{"app":{"elevenlabsApiKey":"sk"}}})"
                                             << R"({"extra":{"app":{"elevenlabsApiKey":"••••••••"}}})";
        QTest::newRow("inside arrays") << R"({"list":[{"token":"t"},{"name":"a"}]})"
                                       << R"({"list":[{"token":"••••••••"},{"name":"a"}]})";
        QTest::newRow("a secret that is not text") << R"({"secret":{"a":1},"pin_password":1234})"
                                                   << R"({"pin_password":"••••••••","secret":"••••••••"})";
        QTest::newRow("an empty secret shows empty") << R"({"apiKey":""})"
                                                     << R"({"apiKey":""})";
    }
    void masking() {
        QFETCH(QString, in);
        const QJsonValue masked = maskSecrets(parsed(in.toUtf8()));
        QTEST(QString::fromUtf8(QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact)), "out");
    }

    void sectionsArePrettyWithTwoSpacesAndMasked() {
        const QString text = sectionText(parsed(R"({"a":{"b":1},"authToken":"abc"})"));
        QCOMPARE(text, QString("{\n  \"a\": {\n    \"b\": 1\n  },\n  \"authToken\": \"••••••••\"\n}"));
    }

    void theSectionsInOrder() {
        BuildConstantsModel model;
        model.setAppConfig({{"serverUrl", "https://api.example"}, {"postHogKey", "phc_live"}});
        const QVariantList sections = model.sections();
        QStringList titles;
        for (const QVariant& s : sections)
            titles << s.toMap().value("title").toString();
        QCOMPARE(titles,
                 (QStringList{"Build Configuration", "Manifest", "Runtime Constants", "App Configuration"}));
        QCOMPARE(sections[0].toMap().value("expanded").toBool(), true);
        QCOMPARE(sections[1].toMap().value("expanded").toBool(), false);
        const QVariantMap app = sections[3].toMap();
        QVERIFY(app.value("expanded").toBool());
        QVERIFY(app.value("text").toString().contains("https://api.example"));
        QVERIFY(!app.value("text").toString().contains("phc_live"));
        // An empty configuration is "Not available", not an empty object.
        model.setAppConfig({});
        QCOMPARE(model.sections()[3].toMap().value("available").toBool(), false);
    }

    void todoAdd_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("top");
        QTest::newRow("a title") << "Buy milk" << true << "Buy milk";
        QTest::newRow("trimmed") << "  Call back \n" << true << "Call back";
        QTest::newRow("blank is ignored") << " \t " << false << "Review the pull request";
        QTest::newRow("empty is ignored") << "" << false << "Review the pull request";
    }
    void todoAdd() {
        QFETCH(QString, title);
        TodoDemoModel model;
        const int before = model.count();
        const QString firstId = model.data(model.index(0), TodoDemoModel::TaskIdRole).toString();
        QTEST(model.add(title), "added");
        QTEST(model.data(model.index(0), TodoDemoModel::TitleRole).toString(), "top");
        QFETCH(bool, added);
        QCOMPARE(model.count(), before + (added ? 1 : 0));
        if (added) {
            QVERIFY(!model.data(model.index(0), TodoDemoModel::DoneRole).toBool());
            QVERIFY(model.data(model.index(0), TodoDemoModel::TaskIdRole).toString() != firstId);
        }
    }

    // Every sequence of draws gives a different order: each of the 4! orders of the four samples comes out
    // exactly once, so the shuffle is uniform when the draws are.
    void theShuffleIsUniform() {
        QSet<QString> orders;
        for (int first = 0; first < 4; ++first) {
            for (int second = 0; second < 3; ++second) {
                for (int third = 0; third < 2; ++third) {
                    TodoDemoModel model;
                    QCOMPARE(model.count(), 4);
                    QList<int> draws{first, second, third};
                    QList<int> bounds;
                    model.setRandom([&](int bound) {
                        bounds << bound;
                        return draws.isEmpty() ? 0 : std::min(draws.takeFirst(), bound - 1);
                    });
                    model.shuffle();
                    QCOMPARE(bounds, (QList<int>{4, 3, 2}));
                    orders.insert(model.titles().join('|'));
                }
            }
        }
        QCOMPARE(orders.size(), 24);
    }

    void slotForY_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slot");
        QTest::newRow("top") << 0.0 << 4 << 0;
        QTest::newRow("just under half a slot") << 33.9 << 4 << 0;
        QTest::newRow("half a slot rounds up") << 34.0 << 4 << 1;
        QTest::newRow("above the list") << -200.0 << 4 << 0;
        QTest::newRow("below the list") << 1000.0 << 4 << 3;
        QTest::newRow("empty list") << 50.0 << 0 << 0;
    }
    void slotForY() {
        QFETCH(double, y);
        QFETCH(int, count);
        QTEST(TodoDemoModel().slotForY(y, count), "slot");
    }
};

QTEST_GUILESS_MAIN(DevModelsTest)
#include "test_dev_models.moc"
