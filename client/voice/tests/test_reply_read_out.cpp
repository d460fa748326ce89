/*
 * Checks which agent replies are handed to read-out as messages reach the store, and which
 * settings decide it. Storage announces changed messages, and ReplyReadOut passes a new reply of
 * the session on screen to a callback, which here just records it. What a session already held
 * when it was shown counts as history, so the order of showing and applying decides each case. The
 * last test goes through readNewReply() to a real VoiceModeManager with a fake speech service.
 */
#include "fake_devices.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "voice/read_out_settings.h"
#include "voice/reply_read_out.h"
#include "voice/voice_mode_manager.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::voice;
using namespace tandry::voice::testing;

namespace {

// Builds a stored agent message with one text part; the "-u" suffix keeps the part's own id
// distinct from the message id.
NormalizedMessage agentReply(const QString& id, double at, const QString& text) {
    NormalizedMessage m;
    m.id = id;
    m.createdAt = at;
    m.content = AgentContent{{NormalizedText{text, id + "-u", std::nullopt}}, std::nullopt};
    return m;
}

NormalizedMessage userLine(const QString& id, double at, const QString& text) {
    NormalizedMessage m;
    m.id = id;
    m.createdAt = at;
    m.content = UserContent{text, std::nullopt, std::nullopt};
    return m;
}

// Members are built from top to bottom and destroyed in reverse, and each layer is made from the
// one above: the folder, the key-value store in it, the persistence over that, then the storage.
// Keep this order, or a layer would be built on something that does not exist yet.
struct Fixture {
    QTemporaryDir dir;
    KeyValueStore kv{dir.path(), "default"};
    Persistence persistence{kv};
    std::unique_ptr<Storage> storage;
    Fixture() {
        Storage::Hooks hooks;
        hooks.standalone = true;
        storage = std::make_unique<Storage>(persistence, hooks);
    }
};

} // namespace

class TestReplyReadOut : public QObject {
    Q_OBJECT

private slots:
    // Steps, one per line:
    //   "show S" (empty S: no session on screen), "agent S ID AT TEXT", "user S ID AT TEXT",
    //   "batch S ID AT TEXT; ID AT TEXT" (agent replies applied together).
    void picks_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("history held on opening is not read")
            << QStringList{"agent s1 a 10 old answer", "show s1", "agent s1 b 20 new answer"}
            << QStringList{"s1: new answer"};
        // The session is shown while still empty, so its first batch (times 10 and 11) counts as
        // history and is skipped; reading starts with the reply at 20.
        QTest::newRow("first load of a session on screen is history")
            << QStringList{"show s1", "batch s1 a 10 one; b 11 two", "agent s1 c 20 three"}
            << QStringList{"s1: three"};
        QTest::newRow("a reply in another session is not read")
            << QStringList{"agent s1 a 10 x", "agent s2 b 10 y", "show s1", "agent s2 c 20 elsewhere"}
            << QStringList{};
        // The step "show " has an empty second field, which gives an empty session id and so takes
        // s1 off the screen.
        QTest::newRow("nothing on screen reads nothing")
            << QStringList{"agent s1 a 10 x", "show s1", "show ", "agent s1 b 20 away"} << QStringList{};
        QTest::newRow("the same reply again is read once")
            << QStringList{"agent s1 a 10 x", "show s1", "agent s1 b 20 once", "agent s1 b 20 once"}
            << QStringList{"s1: once"};
        // Time decides, not arrival: z comes last but is dated 5, before the reply at 10 that was
        // there on opening.
        QTest::newRow("an older page loaded later is not read")
            << QStringList{"agent s1 a 10 x", "show s1", "agent s1 z 5 ancient"} << QStringList{};
        QTest::newRow("user lines are not read")
            << QStringList{"agent s1 a 10 x", "show s1", "user s1 u 20 mine"} << QStringList{};
        // The batch lists the reply at 30 before the one at 20, yet they must be read as 20, then
        // 30.
        QTest::newRow("replies of one batch in time order")
            << QStringList{"agent s1 a 10 x", "show s1", "batch s1 c 30 second; b 20 first"}
            << QStringList{"s1: first", "s1: second"};
        // The reply at 20 arrives while s2 is shown. Showing s1 again makes it history, so just
        // the one at 30 is read.
        QTest::newRow("back on a session: what came meanwhile is history")
            << QStringList{"agent s1 a 10 x",          "show s1", "show s2",
                           "agent s1 b 20 while away", "show s1", "agent s1 c 30 now"}
            << QStringList{"s1: now"};
    }
    void picks() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, read);
        Fixture f;
        QStringList got;
        // Returning true tells ReplyReadOut that the reply was accepted.
        ReplyReadOut replies(*f.storage, [&](const QString& text, const QString&, const QString& sessionId) {
            got << sessionId + ": " + text;
            return true;
        });
        for (const QString& step : steps) {
            const QString verb = step.section(' ', 0, 0);
            const QString sessionId = step.section(' ', 1, 1);
            if (verb == "show") {
                replies.setShownSession(sessionId);
                continue;
            }
            std::vector<NormalizedMessage> records;
            // For "batch s1 c 30 second; b 20 first", everything from the third field on is split
            // at "; " into "c 30 second" and "b 20 first". Each piece is then id, time and the
            // remaining words, so a text may contain spaces but not "; ".
            for (const QString& part : step.section(' ', 2).split("; ")) {
                const QString id = part.section(' ', 0, 0);
                const double at = part.section(' ', 1, 1).toDouble();
                const QString text = part.section(' ', 2);
                records.push_back(verb == "user" ? userLine(id, at, text) : agentReply(id, at, text));
            }
            // The records of one step go in with a single call, which is what sets "batch" apart
            // from several "agent" steps.
            f.storage->applyMessages(sessionId, records);
        }
        QCOMPARE(got, read);
    }

    // A reply whose text arrives after the reply itself is read once, when the text is there.
    void aReplyFirstBlankIsReadWhenItsTextArrives() {
        Fixture f;
        QStringList got;
        ReplyReadOut replies(*f.storage, [&](const QString& text, const QString&, const QString& sessionId) {
            got << sessionId + ": " + text;
            return true;
        });
        f.storage->applyMessages("s1", {agentReply("a", 10, "old answer")});
        replies.setShownSession("s1");
        // Makes a fresh object on each call, with the same id and time, so a repeat can be
        // recognised by its content but not by its pointer.
        const auto reply = [](const QString& text) {
            auto message = std::make_shared<Message>();
            message->kind = Message::Kind::AgentText;
            message->id = "r1";
            message->createdAt = 20;
            message->text = text;
            return MessagePtr(message);
        };
        // The signal is emitted directly, which gives control over the text at each stage. Neither
        // the empty nor the white-space version may mark r1 as read, or "Done." would be skipped;
        // the second "Done." must then be ignored.
        for (const QString& text : {QString(), QString(" \n"), QString("Done."), QString("Done.")})
            emit f.storage->sessionMessagesChanged("s1", {reply(text)});
        QCOMPARE(got, QStringList{"s1: Done."});
        QCOMPARE(replies.lastRead("s1"), QString("r1"));
    }

    // Read-out follows this device's settings, not the account's.
    void readsByThisDevicesSettings_data() {
        QTest::addColumn<QVariantMap>("local");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("voice");
        // The account says on in this row, so a false result shows that an unset device setting
        // means off.
        QTest::newRow("off by default") << QVariantMap{} << false << "";
        QTest::newRow("on") << QVariantMap{{"ttsAutoPlay", true}} << true << "jRAAK67SEFE9m7ci5DhD";
        QTest::newRow("on with a voice and a limit that lets it through")
            << QVariantMap{{"ttsAutoPlay", true}, {"ttsVoiceId", "v-rose"}, {"ttsMaxLength", 3000}} << true
            << "v-rose";
        // The voice column is left empty because it is not compared when nothing is read.
        QTest::newRow("on, text over the device's limit")
            << QVariantMap{{"ttsAutoPlay", true}, {"ttsMaxLength", 10}} << false << "";
    }
    void readsByThisDevicesSettings() {
        QFETCH(QVariantMap, local);
        QFETCH(bool, read);
        QFETCH(QString, voice);
        Fixture f;
        // The account's settings say the opposite of the device's: they must not count.
        f.storage->applySettingsLocal(
            QJsonObject{{"ttsAutoPlay", !local.value("ttsAutoPlay").toBool()}, {"ttsMaxLength", 1}});
        // Writes just the keys named in the row; any other setting keeps its device default.
        for (auto it = local.begin(); it != local.end(); ++it)
            f.storage->setLocalSetting(it.key(), it.value());
        FakeSpeech speech;
        FakeClipPlayer player;
        VoiceModeManager reader(speech, player, [] { return QString("disconnected"); });
        reader.setApiKey("k");
        // These 25 characters pass a limit of 3000 but not the device's 10, nor the account's 1,
        // so a reader that used the account's limit would refuse the rows that expect a read.
        const QString text = "The build is green again.";
        QCOMPARE(readNewReply(reader, *f.storage, text, "m1", "s1"), read);
        // Checked without waiting: the request to the speech service has to be made before
        // readNewReply() returns.
        QCOMPARE(speech.requested, read ? QStringList{text} : QStringList{});
        if (read)
            QCOMPARE(speech.voiceIds.value(0), voice);
    }
};

QTEST_GUILESS_MAIN(TestReplyReadOut)
#include "test_reply_read_out.moc"
