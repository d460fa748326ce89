// Two devices of one account edit the same artifact through the stand-in server: the list follows the other
// device live, a save that lost the race keeps what was typed, and saving again puts it on top.
#include "artifacts/artifact_editor_model.h"
#include "artifacts/artifact_list_model.h"
#include "artifacts/artifact_view_model.h"
#include "store/key_value_store.h"
#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync_harness.h"

#include <QAbstractItemModelTester>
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
                 QStringLiteral("Artifact was modified by another client. Please refresh and try again."));
        QCOMPARE(loser.bodyText(), lost);
        QTRY_COMPARE_WITH_TIMEOUT(stored(loserDevice, id).value("body").toString(), won, kWait);
        QVERIFY(loser.canSave());

        // A closed editor (or a sign-out) keeps the draft: a new one opens with it. (Both devices share one
        // process here and so one draft slot: the loser types on to own it.)
        loser.setBodyText(lost + QStringLiteral(", more"));
        {
            ArtifactEditorModel reopened;
            reopened.setSync(loserDevice.sync.get());
            reopened.setArtifactId(id);
            QTRY_VERIFY_WITH_TIMEOUT(!reopened.loading(), kWait);
            QCOMPARE(reopened.bodyText(), lost + QStringLiteral(", more"));
        }

        // Saving again goes on top of the winner's version.
        QSignalSpy loserSaved(&loser, &ArtifactEditorModel::saved);
        loser.save();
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
