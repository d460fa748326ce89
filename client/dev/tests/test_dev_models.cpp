// The log viewer's list model following the log while shown, the device info groups, the build constants'
// masking and app configuration, the console switch, and the messages demo's session in the store.
#include "connection/app_config.h"
#include "connection/log.h"
#include "dev/app_configuration.h"
#include "dev/build_constants.h"
#include "dev/device_info.h"
#include "dev/log_feed.h"
#include "dev/messages_demo.h"
#include "dev/todo_demo_model.h"
#include "store/key_value_store.h"
#include "store/message_list_model.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

namespace tandry::testing {
// The two files of tests/data, embedded as the build embeds the program's configuration.
QList<QByteArray> fixtureAppConfigCopies();
} // namespace tandry::testing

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

// A client's store with no sync engine behind it.
struct ClientStore {
    static Storage::Hooks standalone() {
        Storage::Hooks hooks;
        hooks.standalone = true;
        return hooks;
    }
    QTemporaryDir dir;
    KeyValueStore values{dir.path(), QStringLiteral("default")};
    Persistence persistence{values};
    Storage storage{persistence, standalone()};
};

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
        feed.show();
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

    // With no viewer shown the feed keeps no copy of the log and a new line costs it nothing; a viewer coming
    // into view reads the log once, and the feed follows until the last viewer has gone.
    void theFeedFollowsOnlyWhileShown() {
        Log log;
        for (int i = 0; i < Log::maxLogs; ++i)
            log.log(QStringLiteral("line %1").arg(i));
        LogFeed feed(&log);
        QSignalSpy changes(&feed, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(&feed, &QAbstractItemModel::modelReset);
        QCOMPARE(feed.count(), 0);
        log.log(QStringLiteral("while hidden"));
        QCOMPARE(feed.count(), 0);
        QCOMPARE(changes.count() + resets.count(), 0);
        // Copying takes the whole log, shown or not.
        QCOMPARE(feed.allText(), log.getLogs().join('\n'));

        feed.show();
        feed.show(); // a second viewer
        QCOMPARE(resets.count(), 1);
        QCOMPARE(feed.lines(), log.getLogs());
        log.log(QStringLiteral("while shown"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(feed.lines().last(), QStringLiteral("while shown"));
        feed.hide();
        log.log(QStringLiteral("one viewer left"));
        QCOMPARE(feed.lines(), log.getLogs());

        feed.hide();
        feed.hide(); // more hides than shows change nothing
        QCOMPARE(feed.count(), 0);
        log.log(QStringLiteral("hidden again"));
        QCOMPARE(feed.count(), 0);
        feed.show();
        QCOMPARE(feed.lines(), log.getLogs());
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
        // Under a name that says nothing of secrets, an address still hides its own.
        QTest::newRow("user and password of an address")
            << R"({"serverUrl":"https://me:hunter2@api.example/v1"})"
            << R"({"serverUrl":"https://••••••••@api.example/v1"})";
        QTest::newRow("a user name alone") << R"({"mirror":"ssh://git@example.org/repo"})"
                                           << R"({"mirror":"ssh://••••••••@example.org/repo"})";
        QTest::newRow("secret query parameters, the rest kept")
            << R"({"logs":"https://logs.example/in?project=7&access_token=abc&sig=&apiKey=k#top"})"
            << R"({"logs":"https://logs.example/in?project=7&access_token=••••••••&sig=&apiKey=••••••••#top"})";
        QTest::newRow("a parameter name percent-encoded")
            << R"({"u":"wss://relay.example/ws?api%5Fkey=k1&p%61ssword=x&q=1"})"
            << R"({"u":"wss://relay.example/ws?api%5Fkey=••••••••&p%61ssword=••••••••&q=1"})";
        QTest::newRow("addresses in arrays and inside text")
            << R"({"notes":["see http://u:p@h.example/x and https://ok.example/?page=2",{"to":"ftp://a@b"}]})"
            << R"({"notes":["see http://••••••••@h.example/x and https://ok.example/?page=2",{"to":"ftp://••••••••@b"}]})";
        QTest::newRow("an address without secrets stays as it is")
            << R"({"serverUrl":"https://api.example:8443/v1/x?page=2&sort=asc#frag"})"
            << R"({"serverUrl":"https://api.example:8443/v1/x?page=2&sort=asc#frag"})";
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
        const QVariantList sections = model.sections();
        QStringList titles;
        for (const QVariant& s : sections)
            titles << s.toMap().value("title").toString();
        QCOMPARE(titles,
                 (QStringList{"Build Configuration", "Manifest", "Runtime Constants", "App Configuration"}));
        QCOMPARE(sections[0].toMap().value("expanded").toBool(), true);
        QCOMPARE(sections[1].toMap().value("expanded").toBool(), false);
        QVERIFY(sections[3].toMap().value("expanded").toBool());
        // An empty configuration is "Not available", not an empty object.
        model.setAppConfig({});
        QCOMPARE(model.sections()[3].toMap().value("available").toBool(), false);
    }

    // The App Configuration section is what was loaded from the build-time configuration: by default the
    // program's own, and for configuration files like the fixture's, their members merged and masked.
    void theAppConfigurationIsWhatWasLoaded() {
        const auto appSection = [](const BuildConstantsModel& model) {
            return model.sections().at(3).toMap();
        };
        const BuildConstantsModel program;
        QCOMPARE(appSection(program).value("available").toBool(), !appConfig().isEmpty());
        if (!appConfig().isEmpty())
            QCOMPARE(appSection(program).value("text").toString(), sectionText(appConfig()));

        const QJsonObject loaded = loadAppConfig(tandry::testing::fixtureAppConfigCopies());
        QCOMPARE(loaded.keys(), (QStringList{"postHogKey", "région", "serverUrl"}));
        QCOMPARE(loaded.value("région").toString(), QString::fromUtf8("Zürich ✓"));
        BuildConstantsModel model;
        model.setAppConfig(loaded.toVariantMap());
        const QString text = appSection(model).value("text").toString();
        QCOMPARE(text.split('\n'),
                 (QStringList{"{", "  \"postHogKey\": \"••••••••\",", "  \"région\": \"Zürich ✓\",",
                              "  \"serverUrl\": \"http://••••••••@127.0.0.1:8787/ingest?project=tandry&"
                              "access_token=••••••••\"",
                              "}"}));
    }

    // The switch silences the console only in a build made for it and while a log server is named; the
    // program's own call follows its build and configuration.
    void theConsoleSwitch() {
        static QStringList printed;
        printed.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { printed << text; });
        const QJsonObject server{{"serverUrl", "http://127.0.0.1:8787"}};
        QVERIFY(!silenceConsoleForServerLogging(false, server));
        QVERIFY(!silenceConsoleForServerLogging(true, {}));
        QVERIFY(!silenceConsoleForServerLogging(true, {{"serverUrl", ""}}));
        qWarning("still printed");
        QCOMPARE(printed, QStringList{"still printed"});

        monkeyPatchConsoleForRemoteLoggingForFasterAiAutoDebuggingOnlyInLocalBuilds();
        qWarning("after the program's call");
        const bool silencedByTheProgram =
            consoleRelayBuild() && !appConfig().value("serverUrl").toString().isEmpty();
        QCOMPARE(printed.contains("after the program's call"), !silencedByTheProgram);

        printed.clear();
        QVERIFY(silenceConsoleForServerLogging(true, server));
        QVERIFY(silenceConsoleForServerLogging(true, server)); // twice is once
        qDebug("debug");
        qInfo("info");
        qWarning("warn");
        qCritical("error");
        QCOMPARE(printed, QStringList());
        qInstallMessageHandler(before);
    }

    // While the demo is shown its samples are a loaded session of the client's store, newest first, each kind
    // drawn; closing the demo takes the session out, and showing it again starts afresh.
    void theMessagesDemoLivesInTheStoreWhileShown() {
        ClientStore client;
        Storage& store = client.storage;
        const QString id = QStringLiteral("demo-messages-session");
        const auto demo = std::make_unique<MessagesDemoModel>();
        QVERIFY(!store.sessionMessages(id));

        demo->show(&store);
        const SessionMessages* shown = store.sessionMessages(id);
        QVERIFY(shown);
        QVERIFY(shown->isLoaded);
        QStringList kinds;
        double newer = std::numeric_limits<double>::infinity();
        for (qsizetype i = 0; i < shown->messages.size(); ++i) {
            const MessagePtr& message = shown->messages.at(i);
            kinds << messageKindName(message->kind);
            QVERIFY(message->createdAt <= newer);
            newer = message->createdAt;
        }
        QCOMPARE(kinds, (QStringList{"agent-text", "tool-call", "tool-call", "agent-event", "agent-text",
                                     "user-text"}));
        const MessagePtr bash = shown->messages.at(1);
        QCOMPARE(bash->tool->name, QStringLiteral("Bash"));
        QCOMPARE(bash->tool->state, QStringLiteral("completed"));
        // The screen draws the store's list of that session.
        QAbstractItemModel* rows = demo->messages();
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), int(shown->messages.size()));
        QCOMPARE(rows->index(5, 0).data(MessageListModel::KindRole).toString(), QStringLiteral("user-text"));
        // Not a session of the session list.
        QVERIFY(!store.session(id));

        demo->close();
        QVERIFY(!store.sessionMessages(id));
        QVERIFY(!demo->messages());
        demo->show(&store);
        QCOMPARE(store.sessionMessages(id)->messages.size(), 6);
    }

    void aClosedMessagesDemoLeavesNothingInTheStore() {
        ClientStore client;
        Storage& store = client.storage;
        {
            MessagesDemoModel demo;
            demo.show(&store);
            QVERIFY(store.sessionMessages(QStringLiteral("demo-messages-session")));
        }
        QVERIFY(!store.sessionMessages(QStringLiteral("demo-messages-session")));
        QVERIFY(store.lastMessageTimes().isEmpty());

        // Without the client's store the demo keeps its samples in one of its own; a store that goes first
        // takes the list with it.
        MessagesDemoModel alone;
        alone.show(nullptr);
        QCOMPARE(alone.messages()->rowCount(), 6);
        auto* shortLived = new Storage(client.persistence, ClientStore::standalone());
        alone.show(shortLived);
        delete shortLived;
        QVERIFY(!alone.messages());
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
