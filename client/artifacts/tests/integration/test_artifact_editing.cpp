// Two devices of one account edit the same artifact through the stand-in server: the list follows the other
// device live, a save that lost the race keeps what was typed and leaves the other device's save in place,
// and the open artifact keeps its body when the list is read again.
#include "artifacts/artifact_editor_model.h"
#include "artifacts/artifact_list_model.h"
#include "artifacts/artifact_view_model.h"
#include "store/key_value_store.h"
#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync_harness.h"
#include "text/translations.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {
constexpr int kWait = 15000;

QJsonObject stored(const SyncHarness& client, const QString& id) {
    return client.storage->state().artifacts.value(id);
}
} // namespace

class ArtifactEditingTest : public QObject {
    Q_OBJECT

    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void aConflictKeepsWhatWasTypedAndTheNextSaveWins() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness first(standIn, account);
        SyncHarness second(standIn, account);
        QVERIFY(first.restoreConnected());
        QVERIFY(second.restoreConnected());

        ArtifactListModel secondList;
        secondList.setSync(second.sync.get());
        secondList.load();
        QTRY_VERIFY_WITH_TIMEOUT(!secondList.loading(), kWait);
        QCOMPARE(secondList.rowCount(), 0);

        // Created on the first device: it shows on the second without a reload.
        ArtifactEditorModel creator;
        creator.setSync(first.sync.get());
        QSignalSpy created(&creator, &ArtifactEditorModel::created);
        creator.setTitleText(QStringLiteral("  Plan  "));
        creator.setBodyText(QStringLiteral("first draft"));
        creator.save();
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, kWait);
        const QString id = created.at(0).at(0).toString();
        QCOMPARE(stored(first, id).value("title").toString(), QStringLiteral("Plan"));
        QTRY_COMPARE_WITH_TIMEOUT(secondList.rowCount(), 1, kWait);
        QCOMPARE(secondList.data(secondList.index(0), ArtifactListModel::TitleRole).toString(),
                 QStringLiteral("Plan"));

        // Both open the editor; the second saves first.
        ArtifactEditorModel mine;
        mine.setSync(first.sync.get());
        mine.setArtifactId(id);
        QTRY_VERIFY_WITH_TIMEOUT(!mine.loading(), kWait);
        QCOMPARE(mine.bodyText(), QStringLiteral("first draft"));
        QVERIFY(!mine.canSave()); // nothing changed yet

        ArtifactEditorModel theirs;
        theirs.setSync(second.sync.get());
        theirs.setArtifactId(id);
        QTRY_VERIFY_WITH_TIMEOUT(!theirs.loading() && theirs.bodyText() == u"first draft", kWait);
        // Both save at once from the same version: one wins, the other's save fails and keeps what it typed.
        theirs.setBodyText(QStringLiteral("their body"));
        mine.setBodyText(QStringLiteral("my body"));
        QVERIFY(mine.canSave());
        QSignalSpy mineAlerts(&mine, &ArtifactEditorModel::alertRequested);
        QSignalSpy theirsAlerts(&theirs, &ArtifactEditorModel::alertRequested);
        QSignalSpy mineSaved(&mine, &ArtifactEditorModel::saved);
        QSignalSpy theirsSaved(&theirs, &ArtifactEditorModel::saved);
        mine.save();
        theirs.save();
        QTRY_COMPARE_WITH_TIMEOUT(
            mineAlerts.size() + mineSaved.size() + theirsAlerts.size() + theirsSaved.size(), 2, kWait);
        QCOMPARE(mineAlerts.size() + theirsAlerts.size(), 1);
        const bool mineLost = mineAlerts.size() == 1;
        ArtifactEditorModel& loser = mineLost ? mine : theirs;
        SyncHarness& loserDevice = mineLost ? first : second;
        SyncHarness& winnerDevice = mineLost ? second : first;
        const QString lost = mineLost ? QStringLiteral("my body") : QStringLiteral("their body");
        const QString won = mineLost ? QStringLiteral("their body") : QStringLiteral("my body");
        QCOMPARE((mineLost ? mineAlerts : theirsAlerts).at(0).at(1).toString(),
                 t(QStringLiteral("artifacts.updateError")));
        QCOMPARE(loser.bodyText(), lost);
        QTRY_COMPARE_WITH_TIMEOUT(stored(loserDevice, id).value("body").toString(), won, kWait);
        QVERIFY(loser.canSave());

        // A closed editor (or a sign-out) keeps the draft: a new one opens with it, on top of the winner's
        // version. (Both devices share one process here and so one draft slot: the loser types on to own it.)
        loser.setBodyText(lost + QStringLiteral(", more"));
        ArtifactEditorModel reopened;
        reopened.setSync(loserDevice.sync.get());
        reopened.setArtifactId(id);
        QTRY_VERIFY_WITH_TIMEOUT(!reopened.loading(), kWait);
        QCOMPARE(reopened.bodyText(), lost + QStringLiteral(", more"));

        // Saving it there goes on top of the winner's version.
        QSignalSpy loserSaved(&reopened, &ArtifactEditorModel::saved);
        reopened.save();
        QTRY_COMPARE_WITH_TIMEOUT(loserSaved.size(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(stored(winnerDevice, id).value("body").toString(), lost + ", more", kWait);
        QCOMPARE(stored(first, id).value("title").toString(), QStringLiteral("Plan"));
        QVERIFY(!typedDraft(loserDevice.sync->anonID(), "artifact:" + id));

        // The viewer of the second device shows it; deleting removes it from both.
        ArtifactViewModel viewer;
        viewer.setSync(second.sync.get());
        viewer.setArtifactId(id);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.loading(), kWait);
        QCOMPARE(viewer.body(), lost + ", more");
        QSignalSpy deleted(&viewer, &ArtifactViewModel::deleted);
        viewer.remove();
        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), 1, kWait);
        QCOMPARE(secondList.rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!first.storage->state().artifacts.contains(id), kWait);
    }

    // Another device saves the artifact while it is open in this device's editor, and its save reaches this
    // device's store before the user saves here: the save is refused with the editor's own failure text, the
    // other device's body stays, and what was typed stays in the fields (and the draft) however often the
    // user saves again. A part the other device left alone still saves.
    void aSaveOnTopOfAnotherDevicesSaveKeepsBoth() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness first(standIn, account);
        SyncHarness second(standIn, account);
        QVERIFY(first.restoreConnected());
        QVERIFY(second.restoreConnected());
        ArtifactContent content;
        content.title = QStringLiteral("Plan");
        content.body = QStringLiteral("v1");
        const QString id = await(first.sync->createArtifact(content));
        QTRY_VERIFY_WITH_TIMEOUT(second.storage->state().artifacts.contains(id), kWait);

        ArtifactEditorModel mine;
        mine.setSync(first.sync.get());
        mine.setArtifactId(id);
        ArtifactEditorModel titleOnly;
        titleOnly.setSync(first.sync.get());
        titleOnly.setArtifactId(id);
        QTRY_VERIFY_WITH_TIMEOUT(!mine.loading() && !titleOnly.loading(), kWait);
        QCOMPARE(mine.bodyText(), QStringLiteral("v1"));

        ArtifactContent theirs = content;
        theirs.body = QStringLiteral("their body");
        await(second.sync->updateArtifact(id, theirs));
        QTRY_COMPARE_WITH_TIMEOUT(stored(first, id).value("body").toString(), QStringLiteral("their body"),
                                  kWait);
        const QJsonObject before = stored(first, id);

        QSignalSpy alerts(&mine, &ArtifactEditorModel::alertRequested);
        QSignalSpy saved(&mine, &ArtifactEditorModel::saved);
        mine.setBodyText(QStringLiteral("my body"));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            mine.save();
            QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), attempt, kWait);
            QCOMPARE(alerts.last().at(0).toString(), t(QStringLiteral("common.error")));
            QCOMPARE(alerts.last().at(1).toString(), t(QStringLiteral("artifacts.updateError")));
            QCOMPARE(saved.size(), 0);
            QCOMPARE(mine.bodyText(), QStringLiteral("my body"));
            QCOMPARE(typedDraft(first.sync->anonID(), "artifact:" + id).value_or(QJsonObject()).value("body"),
                     QJsonValue("my body"));
            QVERIFY(mine.canSave());
            QCOMPARE(await(second.sync->fetchArtifactWithBody(id))->value("body").toString(),
                     QStringLiteral("their body"));
            QCOMPARE(stored(first, id), before);
        }

        // The title alone was not changed by the other device: that edit goes through, on top of theirs.
        QSignalSpy titleSaved(&titleOnly, &ArtifactEditorModel::saved);
        titleOnly.setTitleText(QStringLiteral("Plan, renamed"));
        titleOnly.save();
        QTRY_COMPARE_WITH_TIMEOUT(titleSaved.size(), 1, kWait);
        const auto server = await(second.sync->fetchArtifactWithBody(id));
        QCOMPARE(server->value("title").toString(), QStringLiteral("Plan, renamed"));
        QCOMPARE(server->value("body").toString(), QStringLiteral("their body"));
        QCOMPARE(stored(first, id).value("body").toString(), QStringLiteral("their body"));
        dropTypedDraft(first.sync->anonID(), "artifact:" + id);
    }

    // The open artifact keeps its body on screen whenever the list is read again (the channel connecting
    // anew, the window coming back), and its body is fetched again into the store each time.
    void anOpenArtifactKeepsItsBodyWhenTheListIsReadAgain() {
        SyncHarness client(standIn, standIn.createAccount());
        QVERIFY(client.restoreConnected());
        ArtifactContent content;
        content.title = QStringLiteral("Notes");
        content.body = QStringLiteral("the body");
        const QString id = await(client.sync->createArtifact(content));
        await(client.sync->artifactsSync().invalidateAndAwait());
        QVERIFY(!stored(client, id).contains("body")); // the list leaves bodies out

        ArtifactViewModel viewer;
        viewer.setSync(client.sync.get());
        viewer.setArtifactId(id);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.loading(), kWait);
        QCOMPARE(viewer.body(), QStringLiteral("the body"));
        int lost = 0;
        QObject::connect(&viewer, &ArtifactViewModel::artifactChanged, [&] {
            if (viewer.loading() || viewer.body() != u"the body")
                ++lost;
        });
        int bodiesLeft = 0;
        QObject::connect(client.storage.get(), &Storage::artifactsChanged, [&] {
            if (!stored(client, id).contains("body"))
                ++bodiesLeft;
        });

        const auto readAgain = [&](const std::function<void()>& trigger) {
            const int before = bodiesLeft;
            trigger();
            QTRY_VERIFY_WITH_TIMEOUT(bodiesLeft > before, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(stored(client, id).value("body").toString(), QStringLiteral("the body"),
                                      kWait);
        };
        readAgain([&] { client.control("POST", "/drop", QJsonObject{{"mode", "transport"}}); });
        readAgain([&] {
            client.sync->setAppState(QStringLiteral("background"));
            client.sync->setAppState(QStringLiteral("active"));
        });
        QCOMPARE(lost, 0);
        QVERIFY(!viewer.loading());
        QCOMPARE(viewer.body(), QStringLiteral("the body"));
    }

    // The list opened while the server fails its calls shows that it loads until the list has come, as
    // the artifacts runner retries it.
    void theListLoadsUntilTheServerAnswers() {
        const StandIn::Account account = standIn.createAccount();
        {
            SyncHarness writer(standIn, account);
            QVERIFY(writer.restoreConnected());
            ArtifactContent content;
            content.title = QStringLiteral("Waiting");
            await(writer.sync->createArtifact(content));
        }
        SyncHarness client(standIn, account);
        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{"/v1/artifacts"}}});
        QVERIFY(client.restoreConnected());
        QCOMPARE(client.storage->state().artifacts.size(), 0);

        ArtifactListModel list;
        list.setSync(client.sync.get());
        int rowsWhenLoaded = -1;
        QObject::connect(&list, &ArtifactListModel::loadingChanged, [&] {
            if (!list.loading())
                rowsWhenLoaded = list.rowCount();
        });
        list.load();
        QVERIFY(list.loading());
        QTest::qWait(200);
        // The held calls are answered with a server error now; the next ones go through.
        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray()}});
        QTRY_VERIFY_WITH_TIMEOUT(!list.loading(), kWait);
        QCOMPARE(rowsWhenLoaded, 1);
        QCOMPARE(list.data(list.index(0), ArtifactListModel::TitleRole).toString(),
                 QStringLiteral("Waiting"));
    }

    // The editor's header says why there is nothing to edit: the error for an unknown artifact, the loading
    // text while the body loads.
    void theEditorsHeaderFollowsItsState() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        ArtifactContent content;
        content.title = QStringLiteral("Notes");
        content.body = QStringLiteral("text");
        const QString id = await(client.sync->createArtifact(content));
        await(client.sync->artifactsSync().invalidateAndAwait()); // the store has it without its body

        ArtifactEditorModel unknown;
        unknown.setSync(client.sync.get());
        unknown.setArtifactId(QStringLiteral("nope"));
        QCOMPARE(unknown.stateTitle(), t(QStringLiteral("common.error")));

        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{"/v1/artifacts/" + id}}});
        ArtifactEditorModel editor;
        editor.setSync(client.sync.get());
        editor.setArtifactId(id);
        QVERIFY(editor.loading());
        QCOMPARE(editor.stateTitle(), t(QStringLiteral("artifacts.loading")));
        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray()}});
        QTRY_VERIFY_WITH_TIMEOUT(!editor.loading(), kWait);
        QCOMPARE(editor.stateTitle(), QString());
        QCOMPARE(editor.bodyText(), QStringLiteral("text"));
    }

    // What was typed into the creator and an editor is still there after the program closed and opened
    // again; saving it then clears it.
    void draftsSurviveARestart() {
        SyncHarness client(standIn, standIn.createAccount());
        setTypedDraftStore(client.keyValues.get());
        QVERIFY(client.restoreConnected());
        ArtifactContent content;
        content.title = QStringLiteral("Notes");
        content.body = QStringLiteral("v1");
        const QString id = await(client.sync->createArtifact(content));
        {
            ArtifactEditorModel creator;
            creator.setSync(client.sync.get());
            creator.setTitleText(QStringLiteral("Half a title"));
            ArtifactEditorModel editor;
            editor.setSync(client.sync.get());
            editor.setArtifactId(id);
            QTRY_VERIFY_WITH_TIMEOUT(!editor.loading(), kWait);
            editor.setBodyText(QStringLiteral("v2, not saved yet"));
        }
        client.keyValues->flush();
        setTypedDraftStore(nullptr);
        client.restart();
        setTypedDraftStore(client.keyValues.get());
        QVERIFY(client.restoreConnected());

        ArtifactEditorModel creator;
        creator.setSync(client.sync.get());
        QCOMPARE(creator.titleText(), QStringLiteral("Half a title"));
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().artifacts.contains(id), kWait);
        ArtifactEditorModel editor;
        editor.setSync(client.sync.get());
        editor.setArtifactId(id);
        QTRY_VERIFY_WITH_TIMEOUT(!editor.loading(), kWait);
        QCOMPARE(editor.titleText(), QStringLiteral("Notes"));
        QCOMPARE(editor.bodyText(), QStringLiteral("v2, not saved yet"));
        QVERIFY(editor.canSave());
        QSignalSpy saved(&editor, &ArtifactEditorModel::saved);
        editor.save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kWait);
        QVERIFY(!typedDraft(client.sync->anonID(), "artifact:" + id));
        setTypedDraftStore(nullptr);
    }

    // One artifact added, changed, moved to the top by its change or removed is one row step, never a reset.
    void theListFollowsOneChangeWithOneStep() {
        SyncHarness client(standIn, standIn.createAccount());
        QVERIFY(client.restoreConnected());
        const auto artifact = [](const QString& id, double updatedAt, const QString& title) {
            return QJsonObject{{"id", id},         {"title", title},     {"updatedAt", updatedAt},
                               {"createdAt", 1.0}, {"headerVersion", 1}, {"bodyVersion", 1},
                               {"seq", 1},         {"isDecrypted", true}};
        };
        client.storage->applyArtifacts(
            {artifact("a", 30, "A"), artifact("b", 20, "B"), artifact("c", 10, "C")});
        ArtifactListModel list;
        list.setSync(client.sync.get());
        QCOMPARE(list.rowCount(), 3);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

        client.storage->addArtifact(artifact("d", 40, "D"));
        QCOMPARE(inserted.size(), 1);
        client.storage->updateArtifact(artifact("b", 20, "B, renamed"));
        QCOMPARE(changed.size(), 1);
        client.storage->updateArtifact(artifact("c", 50, "C"));
        QCOMPARE(moved.size(), 1);
        client.storage->deleteArtifact("a");
        QCOMPARE(removed.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(list.data(list.index(0), ArtifactListModel::IdRole).toString(), QStringLiteral("c"));
        QCOMPARE(list.data(list.index(2), ArtifactListModel::TitleRole).toString(),
                 QStringLiteral("B, renamed"));
    }

    void emptyFieldsAndAnUnknownIdAreRefused() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        ArtifactEditorModel creator;
        creator.setSync(client.sync.get());
        QSignalSpy alerts(&creator, &ArtifactEditorModel::alertRequested);
        creator.setTitleText(QStringLiteral("   "));
        creator.save();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.at(0).at(1).toString(), QStringLiteral("Please enter a title or content"));

        ArtifactEditorModel editor;
        editor.setSync(client.sync.get());
        editor.setArtifactId(QStringLiteral("nope"));
        QVERIFY(editor.notFound());
        QVERIFY(!editor.canSave());
    }
};

QTEST_GUILESS_MAIN(ArtifactEditingTest)
#include "test_artifact_editing.moc"
