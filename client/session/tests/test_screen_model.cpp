#include "session/session_screen_model.h"
#include "store/storage.h"
#include "sync/sync.h"
#include "sync/tests/support/engine_rig.h"
#include "sync/tests/support/virtual_scheduler.h"

#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using tandry::session::SessionScreenModel;
using tandry::testing::EngineRig;
using tandry::testing::VirtualScheduler;

namespace {

// Every signal without arguments that an object's own class declares, counted: take() gives the counts since
// the last take, the silent ones left out.
class SignalCounts {
public:
    explicit SignalCounts(QObject* object) {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                m_spies.emplace_back(QString::fromLatin1(method.name()),
                                     std::make_unique<QSignalSpy>(object, method));
        }
    }
    QMap<QString, int> take() {
        QMap<QString, int> counts;
        for (auto& [name, spy] : m_spies) {
            if (!spy->isEmpty())
                counts.insert(name, int(spy->size()));
            spy->clear();
        }
        return counts;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

} // namespace

// The screen's model over a real store and sync engine whose channel reaches no server: its states as the
// store changes, the re-reads while it shows a session, the draft kept in the store, the update pill.
class ScreenModelTest : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;
    VirtualScheduler clock;
    VirtualScheduler draftClock;
    std::unique_ptr<EngineRig>
        rig; // fresh for every test, with its folder: drafts and settings persist in it
    const QString refetch = QStringLiteral("open-session-refetch");

    Session makeSession(const QString& id, bool thinking = false) {
        Session session;
        session.record = {{"id", id}, {"active", true}, {"activeAt", 1}, {"createdAt", 1}, {"updatedAt", 1}};
        session.metadata = QJsonObject{{"path", "/home/ada/parser"},
                                       {"homeDir", "/home/ada"},
                                       {"machineId", "m1"},
                                       {"version", "0.9.0"},
                                       {"os", "darwin"}};
        session.thinking = thinking;
        return session;
    }

    std::unique_ptr<SessionScreenModel> open(const QString& id) {
        auto model = std::make_unique<SessionScreenModel>();
        model->setScheduler(&draftClock);
        model->setSync(rig->sync.get());
        model->setSessionId(id);
        return model;
    }

private slots:
    void init() {
        clock = VirtualScheduler{};
        draftClock = VirtualScheduler{};
        rig.reset();
        EngineRig::Options options;
        options.network = &network;
        options.clock = &clock;
        options.keychain = "TandryScreenModel";
        rig = std::make_unique<EngineRig>(options);
    }

    void cleanup() { rig.reset(); }

    // Loading until the data is ready, then the body; deleted once the session goes, with the header saying
    // so.
    void statesFollowTheStore() {
        auto model = open("s1");
        QSignalSpy changed(model.get(), &SessionScreenModel::stateChanged);
        QCOMPARE(model->state(), QString("loading"));
        QCOMPARE(model->title(), QString());
        QCOMPARE(clock.dueIn(refetch), -1); // nothing is read before the session shows

        rig->storage->applySessions({makeSession("s1")});
        rig->storage->applyReady();
        QCOMPARE(model->state(), QString("body"));
        QCOMPARE(model->title(), QString("parser"));
        QCOMPARE(model->subtitle(), QString("~/parser"));
        QCOMPARE(model->machineIcon(), QString("laptop"));
        QVERIFY(!changed.isEmpty());

        // The cards read the metadata: they hear of it only when it changes.
        QSignalSpy metadata(model.get(), &SessionScreenModel::metadataChanged);
        rig->storage->updateSessionPermissionMode("s1", "plan");
        QVERIFY(metadata.isEmpty());
        Session renamed = makeSession("s1");
        renamed.metadata->insert("path", "/home/ada/lexer");
        rig->storage->applySessions({renamed});
        QCOMPARE(metadata.size(), 1);
        QCOMPARE(model->metadata().value("path").toString(), QString("/home/ada/lexer"));

        QCOMPARE(clock.dueIn(refetch), 30000);
        rig->storage->deleteSession("s1");
        QCOMPARE(model->state(), QString("deleted"));
        QCOMPARE(model->title(), QString("Session has been deleted"));
        QCOMPARE(clock.dueIn(refetch), -1); // a deleted session is no longer re-read
    }

    // Only what differs is announced, once, through the signal of its own group: another session's update and
    // an identical record of this one send nothing.
    void signalsOnlyOnChange() {
        rig->storage->applySessions({makeSession("s1"), makeSession("s2")});
        rig->storage->applyReady();
        auto model = open("s1");
        SignalCounts counts(model.get());
        using Counts = QMap<QString, int>;

        rig->storage->applySessions({makeSession("s2", true)});
        QCOMPARE(counts.take(), Counts());
        rig->storage->updateSessionPermissionMode("s2", "plan");
        QCOMPARE(counts.take(), Counts());
        rig->storage->applySessions({makeSession("s1")});
        QCOMPARE(counts.take(), Counts());

        rig->storage->applySessions({makeSession("s1", true)});
        QCOMPARE(counts.take(), (Counts{{"statusChanged", 1}}));
        rig->storage->updateSessionPermissionMode("s1", "plan");
        QCOMPARE(counts.take(), (Counts{{"modesChanged", 1}}));
        rig->storage->updateSessionPermissionMode("s1", "plan");
        QCOMPARE(counts.take(), Counts());
        Session renamed = makeSession("s1", true);
        renamed.permissionMode = "plan";
        renamed.metadata->insert("path", "/home/ada/lexer");
        rig->storage->applySessions({renamed});
        QCOMPARE(counts.take(), (Counts{{"headerChanged", 1}, {"metadataChanged", 1}}));
        rig->storage->applySettingsLocal({{"experiments", true}});
        QCOMPARE(counts.take(), (Counts{{"optionsChanged", 1}}));
        rig->storage->applySettingsLocal({{"experiments", true}});
        QCOMPARE(counts.take(), Counts());
        rig->storage->deleteSession("s1");
        QCOMPARE(counts.take().value("stateChanged"), 1);
    }

    // Opened by a link before the sessions arrive: the stored draft comes into the composer once the session
    // does, and the first key typed then does not replace it.
    void draftOfASessionThatArrivesAfterTheScreenOpened() {
        rig->persistence->saveSessionDrafts({{"s1", "half a thought"}});
        rig->restart();

        auto model = open("s1");
        QCOMPARE(model->state(), QString("loading"));
        QCOMPARE(model->text(), QString());
        rig->storage->applySessions({makeSession("s1")});
        rig->storage->applyReady();
        QCOMPARE(model->text(), QString("half a thought"));
        model->setText("half a thought, finished");
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("half a thought"));
        draftClock.advanceBy(2000);
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("half a thought, finished"));
    }

    // While the screen shows the session it is re-read every 30 s, every 5 s while the agent thinks; the
    // re-reads end with the screen, but not when an older screen of the same engine goes after a newer one.
    void reReadsWhileShown() {
        rig->storage->applySessions({makeSession("s1"), makeSession("s2", true)});
        rig->storage->applyReady();
        auto first = open("s1");
        QCOMPARE(clock.dueIn(refetch), 30000);
        auto second = open("s2");
        QCOMPARE(clock.dueIn(refetch), 5000);
        first.reset();
        QCOMPARE(clock.dueIn(refetch), 5000);
        second->setSessionId("s1");
        QCOMPARE(clock.dueIn(refetch), 30000);
        second.reset();
        QCOMPARE(clock.dueIn(refetch), -1);
    }

    // The draft: kept in the store after 2 quiet seconds, at once when blanked, restored when the session
    // opens again, and saved when the screen goes.
    void keepsTheDraftInTheStore() {
        rig->storage->applySessions({makeSession("s1")});
        rig->storage->applyReady();
        auto model = open("s1");
        model->setText("fix the");
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("fix the"));
        model->setText("fix the tokenizer");
        draftClock.advanceBy(1999);
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("fix the"));
        draftClock.advanceBy(1);
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("fix the tokenizer"));
        model->setText("fix the tokenizer please");
        model.reset();
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("fix the tokenizer please"));

        model = open("s1");
        QCOMPARE(model->text(), QString("fix the tokenizer please"));
        model->setText(" ");
        QCOMPARE(rig->storage->session("s1")->draft, std::nullopt);
    }

    // A switch to another session and back brings each session's own text.
    void switchingSessionsKeepsEachDraft() {
        rig->storage->applySessions({makeSession("s1"), makeSession("s2")});
        rig->storage->applyReady();
        auto model = open("s1");
        model->setText("first");
        model->setText("first session");
        model->setSessionId("s2");
        QCOMPARE(model->text(), QString());
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("first session"));
        model->setText("second");
        model->setSessionId("s1");
        QCOMPARE(model->text(), QString("first session"));
        QCOMPARE(rig->storage->session("s2")->draft, std::optional<QString>("second"));
        draftClock.advanceBy(5000);
        QCOMPARE(rig->storage->session("s1")->draft, std::optional<QString>("first session"));
    }

    void updatePillDismissedPerMachine() {
        rig->storage->applySessions({makeSession("s1")});
        rig->storage->applyReady();
        auto model = open("s1");
        QVERIFY(model->showUpdatePill());
        model->dismissUpdatePill();
        QVERIFY(!model->showUpdatePill());
        QCOMPARE(rig->storage->state().localSettings.fields.value("acknowledgedCliVersions").toObject(),
                 (QJsonObject{{"m1", "0.9.0"}}));
    }

    void modesDefaultAndChange() {
        rig->storage->applySessions({makeSession("s1")});
        rig->storage->applyReady();
        auto model = open("s1");
        QCOMPARE(model->permissionMode(), QString("default"));
        model->setPermissionMode("acceptEdits");
        QCOMPARE(model->permissionMode(), QString("acceptEdits"));
        QCOMPARE(rig->storage->session("s1")->permissionMode, std::optional<QString>("acceptEdits"));
    }
};

QTEST_GUILESS_MAIN(ScreenModelTest)
#include "test_screen_model.moc"
