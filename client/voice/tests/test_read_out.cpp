/*
 * Checks what is read aloud, in what form and in what order, against a fake speech service and a
 * fake clip player. Table-driven cases cover the two text rules: how a message is rewritten for
 * speech, and whether it qualifies for automatic reading. The later tests drive a
 * VoiceModeManager: speak() asks FakeSpeech for audio, the clip goes to FakeClipPlayer, and
 * finish() plays the part of the clip ending, which lets the next queued message start. The last
 * test covers the voice list built on that manager.
 */
#include "fake_devices.h"
#include "voice/read_out_rules.h"
#include "voice/voice_list_model.h"
#include "voice/voice_mode_manager.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <QTest>

using namespace tandry::voice;
using namespace tandry::voice::testing;

class TestReadOut : public QObject {
    Q_OBJECT

private slots:
    void prepare_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skipCode");
        QTest::addColumn<QString>("spoken");
        // The rewrite takes the file name and line number but not the directory, so "src/" stays
        // in front and "app.tsx:42" turns into "in file app.tsx".
        QTest::newRow("file reference") << "See src/app.tsx:42" << true << "See src/in file app.tsx";
        QTest::newRow("ts reference") << "Look at util.ts:7 now" << true << "Look at in file util.ts now";
        QTest::newRow("marks") << "Use `npm ci`, **not** *npm i* or ~~yarn~~" << true
                               << "Use npm ci, not npm i or yarn";
        // The block becomes a single space while the line breaks around it stay, which leaves a
        // line holding just that space.
        QTest::newRow("fenced block dropped") << "Run:\n```sh\nmake\n```\ndone" << true << "Run:\n \ndone";
        // With code kept, one backtick still comes off each fence, so three become two; the code
        // between them is untouched.
        QTest::newRow("code kept when not skipped")
            << "Run:\n```\nmake\n```" << false << "Run:\n``\nmake\n``";
        // Four line breaks in a row shrink to two, and white space at both ends is trimmed.
        QTest::newRow("breaks") << "\n a\n\n\n\nb \n" << true << "a\n\nb";
    }
    void prepare() {
        QFETCH(QString, text);
        QFETCH(bool, skipCode);
        QFETCH(QString, spoken);
        ReadOutOptions options;
        options.skipCodeBlocks = skipCode;
        QCOMPARE(prepareTextForTTS(text, options), spoken);
    }

    void automatic_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        // 4 + 34 + 4 characters, which gives round shares below: after 63 characters of prose it
        // is 42 of 105, or 40%, and after 168 it is 42 of 210, or 20%.
        const QString code = "```\n" + QString(34, 'x') + "\n```"; // 42 characters
        QTest::newRow("plain") << "All tests pass." << true;
        QTest::newRow("blank") << "  \n " << false;
        QTest::newRow("2000 characters") << QString(2000, 'a') << true;
        QTest::newRow("2500 characters") << QString(2500, 'a') << false;
        QTest::newRow("tool line") << "[Used tool: Bash]" << false;
        QTest::newRow("answered tool line") << "A: [Used tool: Bash]" << false;
        QTest::newRow("40% code") << QString(63, 'p') + code << false;
        QTest::newRow("20% code") << QString(168, 'p') + code << true;
        // Lines that are nothing but file references are refused, while one line of words beside a
        // reference is enough for the message to be read.
        QTest::newRow("only references") << "src/a.ts:10\nsrc/b.ts:20" << false;
        QTest::newRow("reference with text") << "src/a.ts:10\nfixed here" << true;
    }
    void automatic() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QCOMPARE(shouldReadMessage(text), read);
    }

    void queueRules() {
        FakeSpeech speech;
        FakeClipPlayer player;
        QString realtime = "disconnected";
        // The status is captured by reference, so assigning to realtime later changes what the
        // reader is told.
        VoiceModeManager reader(speech, player, [&] { return realtime; });
        ReadOutOptions options;
        options.speed = 1.5;
        reader.speak("first", "m1", "s1", options);
        QVERIFY(speech.requested.isEmpty()); // no key: nothing
        reader.setApiKey("k");
        reader.speak("first", "m1", "s1", options);
        QTRY_COMPARE(player.played.size(), 1);
        QCOMPARE(player.speeds.first(), 1.5);
        QCOMPARE(reader.speakingMessageId(), QString("m1"));
        reader.speak("first", "m1", "s1", options); // the same message: ignored
        reader.speak("second", "m2", "s1", options);
        reader.speak("second", "m2", "s1", options);                 // already queued: ignored
        reader.speak(QString(2500, 'a'), "m3", "s1", options, true); // too long, even on request
        QCOMPARE(reader.queued(), std::size_t(1));
        player.finish();
        QTRY_COMPARE(player.played.size(), 2);
        QCOMPARE(player.played.last(), QByteArray("audio:second"));
        // One request per message that was played: the repeats of m1 and m2 and the overlong m3
        // never reached the speech service.
        QCOMPARE(speech.requested, (QStringList{"first", "second"}));

        // While the realtime assistant connects only an explicit request plays.
        player.finish();
        QVERIFY(!reader.isSpeaking());
        realtime = "connecting";
        reader.speak("auto", "m4", "s1", options);
        // Still the two earlier requests, so the automatic message was dropped before any audio
        // was asked for.
        QCOMPARE(speech.requested.size(), 2);
        reader.speak("asked", "m5", "s1", options, true);
        QTRY_COMPARE(player.played.size(), 3);

        // Another session stops the one playing and drops the queue.
        reader.speak("queued", "m6", "s1", options, true);
        QCOMPARE(reader.queued(), std::size_t(1));
        reader.speak("other", "m7", "s2", options, true);
        QCOMPARE(reader.queued(), std::size_t(0));
        QTRY_COMPARE(reader.speakingMessageId(), QString("m7"));
        QVERIFY(player.stops > 0);
    }

    void aFailurePlaysTheNext() {
        FakeSpeech speech;
        speech.failing << "broken";
        FakeClipPlayer player;
        VoiceModeManager reader(speech, player, [] { return QString("disconnected"); });
        reader.setApiKey("k");
        // Held by a first clip so that both wait in the queue.
        reader.speak("first", "m0", "s1", {});
        QTRY_COMPARE(player.played.size(), 1);
        reader.speak("broken", "m1", "s1", {});
        reader.speak("fine", "m2", "s1", {});
        // Ending the first clip moves on to "broken", whose failure must not stall the queue:
        // "fine" follows without another finish().
        player.finish();
        QTRY_COMPARE(player.played.size(), 2);
        QCOMPARE(player.played.last(), QByteArray("audio:fine"));
        QCOMPARE(speech.requested, (QStringList{"first", "broken", "fine"}));
    }

    void voiceListOrderAndFailure() {
        FakeSpeech speech;
        FakeClipPlayer player;
        VoiceModeManager reader(speech, player, {});
        VoiceListModel voices(reader);
        voices.load();
        QTRY_VERIFY(!voices.loading());
        // No key was set on the reader, so loading ends with an error instead of hanging in the
        // loading state.
        QCOMPARE(voices.error(), QString("ElevenLabs API key not configured. Please restart the app."));
        voices.setVoices({QJsonObject{{"voice_id", "c"}, {"name", "Zed"}, {"category", "cloned"}},
                          QJsonObject{{"voice_id", "x"}, {"name", "Odd"}, {"category", "famous"}},
                          QJsonObject{{"name", "No id"}},
                          QJsonObject{{"voice_id", "p2"}, {"name", "Bea"}, {"category", "premade"}},
                          QJsonObject{{"voice_id", "p1"}, {"name", "Abe"}, {"category", "premade"}}});
        QStringList ids;
        for (int row = 0; row < voices.rowCount(); ++row)
            ids << voices.data(voices.index(row), VoiceListModel::VoiceIdRole).toString();
        // Category outranks name: premade voices come first, sorted by name (Abe, Bea), then
        // cloned, then the unknown category, although "Odd" sorts before "Zed". The entry without
        // an id is left out.
        QCOMPARE(ids, (QStringList{"p1", "p2", "c", "x"}));
    }
};

QTEST_GUILESS_MAIN(TestReadOut)
#include "test_read_out.moc"
