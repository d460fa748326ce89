// The info and join screens' models against a scripted server: answers that lack what they promise, and
// keys that name actions the screen does not offer.
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "session/join_session_model.h"
#include "session/session_info_model.h"
#include "store/storage.h"
#include "sync/sync.h"
#include "sync/tests/support/engine_rig.h"
#include "sync/tests/support/rest_peer.h"
#include "text/translations.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so each row gets its own engine, while
// the folder, the scripted server and the network manager are shared by all rows. The models under
// test are locals of the test functions and hold a pointer to the engine's Sync; they are gone
// before cleanup() destroys it.
class SharingAnswersTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RestPeer peer;
    QNetworkAccessManager network;
    // Declared after the folder, server and network manager it is given, so it is destroyed before
    // them.
    std::unique_ptr<EngineRig> rig;
    // "METHOD /path" -> the answer; everything else gets an empty object (the session list an empty list).
    QHash<QByteArray, RestPeer::Answer> answers;
    QString copied;
    // Kept apart from the text, so that copying an empty string would still be noticed.
    bool copiedAnything = false;

    // The requests other than the engine's own start-up reads.
    QList<QByteArray> calls(const QByteArray& pathPart) const {
        // Matches any part of the target: "/v1/sessions/s2" also finds "/v1/sessions/s2/shares"
        // but not the plain session list.
        QList<QByteArray> out;
        for (const RestPeer::Request& request : peer.requests())
            if (request.target.contains(pathPart))
                out << request.method + ' ' + request.target;
        return out;
    }

    // Puts a session into the running engine as if it had been loaded, with a fixed 32-byte key.
    // Call it before infoFor(), because a test reads the model's state right after creating it,
    // without waiting.
    void seed(const QString& id, const QJsonObject& extra) {
        Session s;
        s.record = QJsonObject{
            {"id", id},           {"seq", 3}, {"active", false}, {"activeAt", 1000.0}, {"createdAt", 1000.0},
            {"updatedAt", 2000.0}};
        // Inserting replaces an existing key, so extra can override the defaults above as well as
        // add to them.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            s.record.insert(it.key(), it.value());
        rig->storage->applySessions({s});
        rig->storage->applyReady();
        rig->sync->encryption()->initializeSessions({{id, SecureBytes(QByteArray(32, 'd'))}});
    }

    std::unique_ptr<SessionInfoModel> infoFor(const QString& id) {
        auto model = std::make_unique<SessionInfoModel>();
        // Stands in for the clipboard and always reports success, so a "failed to copy" message in
        // a test cannot come from the copying itself.
        model->setCopyText([this](const QString& text) {
            copied = text;
            copiedAnything = true;
            return true;
        });
        model->setSync(rig->sync.get());
        model->setSessionId(id);
        return model;
    }

private slots:
    void init() {
        answers.clear();
        copied.clear();
        copiedAnything = false;
        // Answers are looked up when a request arrives, so a test can add its own after init() has
        // already started the engine.
        peer.onRequest([this](const RestPeer::Request& request) -> std::optional<RestPeer::Answer> {
            // The query is cut off, so one entry answers a path whatever parameters follow it.
            const QByteArray path = request.target.split('?').value(0);
            const QByteArray key = request.method + ' ' + path;
            if (answers.contains(key))
                return answers.value(key);
            if (key == "GET /v1/sessions")
                return RestPeer::Answer{200, R"({"sessions":[]})"};
            return RestPeer::Answer{};
        });
        EngineRig::Options options;
        options.folder = dir.path();
        options.network = &network;
        options.random = [] {
            return 0.0;
        };
        options.serverUrl = peer.endpoint();
        options.keychain = "TandrySharingAnswers";
        rig = std::make_unique<EngineRig>(options);
        // If the engine does not start, init() fails and Qt Test skips the test function for that
        // row.
        QVERIFY(rig->start());
        QTRY_VERIFY(rig->storage->isDataReady());
    }

    // Without this, init() would build the next engine while the old one was still alive on the
    // same folder and keychain name.
    void cleanup() { rig.reset(); }

    // A preview or join answer that names no session is a failed join, not a screen for session "".
    void answersWithoutASessionFailTheJoin_data() {
        QTest::addColumn<QByteArray>("preview");
        QTest::addColumn<QByteArray>("joined");
        // The preview says the link is the user's own but gives no session to open.
        QTest::newRow("own link, no session id")
            << QByteArray(R"({"isOwner":true,"role":"collaborator"})") << QByteArray("{}");
        // The preview names s1 but the join answer names nothing; the preview's id must not be
        // used in its place.
        QTest::newRow("joined, no session id")
            << QByteArray(R"({"isOwner":false,"sessionId":"s1","role":"collaborator"})") << QByteArray("{}");
        // A number is not accepted as an id, although the field is there.
        QTest::newRow("joined, session id not text")
            << QByteArray(R"({"isOwner":false,"sessionId":"s1","role":"collaborator"})")
            << QByteArray(R"({"sessionId":7})");
    }
    void answersWithoutASessionFailTheJoin() {
        QFETCH(QByteArray, preview);
        QFETCH(QByteArray, joined);
        answers.insert("GET /v1/sessions/join/tok", {200, preview});
        answers.insert("POST /v1/sessions/join", {200, joined});
        JoinSessionModel join;
        join.setSync(rig->sync.get());
        join.setRouteParams({{"t", "tok"}, {"k", encodeBase64(QByteArray(32, 'k'), Base64Variant::Url)}});
        join.start();
        // The preview is reached in each row, even where it lacks a session id; the failure shows
        // only after join().
        QTRY_COMPARE(join.state(), QString("preview"));
        // The spies are attached after the preview has arrived, so they count only what join()
        // causes.
        QSignalSpy replaced(&join, &JoinSessionModel::replaceRequested);
        QSignalSpy dialogs(&join, &JoinSessionModel::dialogRequested);
        join.join();
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0][0].toMap().value("title").toString(), t("common.error"));
        QCOMPARE(dialogs[0][0].toMap().value("message").toString(), t("sessionShare.joinFailed"));
        // No replacement means the screen stays where it is, and clearing busy lets the user try
        // again.
        QCOMPARE(replaced.size(), 0);
        QVERIFY(!join.busy());
    }

    // A share that comes back without its token is never turned into a link: the key would travel in a link
    // that opens nothing.
    void aShareWithoutATokenIsNotCopied() {
        // The same share, with no token field, is used for the answer to creating it and for the
        // list, so both ways to copy a link are covered.
        const QJsonObject share{{"id", "sh1"}, {"role", "collaborator"}, {"createdAt", 1000.0}};
        answers.insert("POST /v1/sessions/s1/shares", {200, json({{"share", share}})});
        answers.insert("GET /v1/sessions/s1/shares",
                       {200, json({{"shares", QJsonArray{share}}, {"members", QJsonArray{}}})});
        seed("s1", {});
        auto info = infoFor("s1");
        // The list has to be there before the "link:sh1" row can be pressed.
        QTRY_VERIFY(info->shareListLoaded());
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        info->press("createLink");
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0][0].toMap().value("title").toString(), t("common.error"));
        QCOMPARE(dialogs[0][0].toMap().value("message").toString(), t("sessionShare.failedToCopyLink"));

        // Opens the share's own dialog, the second one. Only then is "copyLink:sh1" an answer that
        // was asked for, and it leads to the third dialog, the error.
        info->press("link:sh1");
        QCOMPARE(dialogs.size(), 2);
        info->answer("copyLink:sh1");
        QCOMPARE(dialogs.size(), 3);
        QCOMPARE(dialogs[2][0].toMap().value("message").toString(), t("sessionShare.failedToCopyLink"));
        QVERIFY2(!copiedAnything, qPrintable(copied));
    }

    // Keys and answers reach only what the screen offers: a guest's press of an owner row, or a confirmation
    // that no dialog asked for, does nothing and calls nothing.
    void onlyOfferedActionsRun_data() {
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("answers");
        const QStringList ownerKeys{"createLink", "archive", "delete", "link:sh1", "member:a2", "notShared"};
        const QStringList ownerAnswers{"confirmArchive", "confirmDelete", "revoke:sh1", "remove:a2",
                                       "copyLink:sh1"};
        // None of these presses opens a dialog for a guest, so the answers that follow are unasked
        // as well.
        QTest::newRow("guest") << true << ownerKeys << ownerAnswers;
        // The pressed keys ask for no confirmation, so even an owner's valid answers must be
        // ignored, as must a leave confirmation and an empty one.
        QTest::newRow("owner, unasked answers") << false << QStringList{"sequence", "connection", "nothing"}
                                                << (ownerAnswers + QStringList{"confirmLeave", ""});
    }
    void onlyOfferedActionsRun() {
        QFETCH(bool, guest);
        QFETCH(QStringList, presses);
        QFETCH(QStringList, answers);
        // The fetched column of the same name hides the member, hence the explicit this.
        this->answers.insert("GET /v1/sessions/s2/shares", {200, R"({"shares":[],"members":[]})"});
        QJsonObject extra;
        // The "shared" object is what makes the session a guest's; without it the user is the
        // owner.
        if (guest)
            extra.insert("shared", QJsonObject{{"ownerName", "Ada"}, {"role", "collaborator"}});
        seed("s2", extra);
        auto info = infoFor("s2");
        QCOMPARE(info->state(), QString("ready"));
        if (!guest)
            QTRY_VERIFY(info->shareListLoaded());
        QSignalSpy dialogs(info.get(), &SessionInfoModel::dialogRequested);
        QSignalSpy back(info.get(), &SessionInfoModel::backRequested);
        // Taken once the owner's share list has loaded, so that request is already in the count
        // and any growth comes from the presses and answers.
        const int before = int(calls("/v1/sessions/s2").size());
        for (const QString& key : presses)
            info->press(key);
        for (const QString& action : answers)
            info->answer(action);
        // Something that must not happen cannot be waited for, so a wrongly sent request is given
        // time to reach the server before counting.
        QTest::qWait(200);
        QCOMPARE(dialogs.size(), 0);
        QCOMPARE(back.size(), 0);
        QCOMPARE(calls("/v1/sessions/s2").size(), before);
        QVERIFY(!copiedAnything);
        QVERIFY(rig->storage->session("s2"));

        // What is offered still works: the leave or delete confirmation, once.
        const QString key = guest ? "leave" : "delete";
        info->press(key);
        QCOMPARE(dialogs.size(), 1);
        const QString confirm = guest ? "confirmLeave" : "confirmDelete";
        info->answer(confirm);
        info->answer(confirm); // a second answer to the same dialog is not taken
        QTRY_COMPARE(calls("/v1/sessions/s2").size(), before + 1);
        // The check above stops as soon as the count is reached; a second request sent a little
        // later would show only after this pause.
        QTest::qWait(200);
        QCOMPARE(calls("/v1/sessions/s2").size(), before + 1);
    }
};

QTEST_GUILESS_MAIN(SharingAnswersTest)
#include "test_sharing_answers.moc"
