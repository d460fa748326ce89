/*
 * Exercises the audit log as a hash chain, where an entry stores the hash of the one before it and
 * its own hash covers that link. Tests append entries through the log's own functions, then edit
 * the stored array directly and expect verification to name the seq where the chain stops holding.
 * Checking the entries alone finds changed content, gaps and a missing start, while a missing end
 * shows only when the stored log is checked as a whole. The last cases cover shortening text to
 * one line without splitting a visible character.
 */
#include "rooms/audit_log.h"
#include "support/rooms_fixture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

class TestAuditLog : public QObject {
    Q_OBJECT
private slots:
    // An entry's hash is the first 32 hex digits of SHA-512 over seq, time, actor, action, detail
    // and previous hash, joined by "|". The first entry has no predecessor and links to 32 zeros
    // instead. Changing the order or the separator would break verification of logs already
    // stored.
    void entriesChainFromZero() {
        RoomsFixture f;
        const QJsonObject first = appendAudit(f.rooms, "Ada", "invited @Coder", QString("to #dev"));
        f.now += 1000;
        const QJsonObject second = appendAudit(f.rooms, "Ada", "deleted a message", std::nullopt);
        QCOMPARE(first.value("seq").toInt(), 1);
        QCOMPARE(first.value("prevHash").toString(), "00000000000000000000000000000000");
        // The hash is computed independently here from the documented text.
        const QByteArray text = "1|1700000000000|Ada|invited @Coder|to #dev|00000000000000000000000000000000";
        QCOMPARE(
            first.value("hash").toString(),
            QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha512).toHex().left(32)));
        QCOMPARE(second.value("seq").toInt(), 2);
        QCOMPARE(second.value("prevHash"), first.value("hash"));
        // A detail that was not given is left out of the entry rather than stored as null or empty
        // text.
        QVERIFY(!second.contains("detail"));
        QCOMPARE(loadAudit(f.rooms).size(), 2);
        QCOMPARE(chainBadge(verifyChain(loadAudit(f.rooms))), "Chain intact");
    }

    // Leaving out the detail and storing an empty one must hash alike, so a log still verifies if
    // one form is turned into the other.
    void absentDetailHashesLikeEmpty() {
        QJsonObject entry{{"seq", 3}, {"ts", 5}, {"actor", "Ü"}, {"action", "a"}, {"prevHash", "p"}};
        const QString absent = auditHash(entry);
        entry.insert("detail", "");
        QCOMPARE(auditHash(entry), absent);
    }

    void tamperingIsFoundAtItsEntry_data() {
        QTest::addColumn<int>("index"); // entry changed, of five
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("brokenAt");
        QTest::newRow("action of the first") << 0 << "action" << QJsonValue("approved") << qint64(1);
        QTest::newRow("detail of the third") << 2 << "detail" << QJsonValue("to #ops") << qint64(3);
        QTest::newRow("time of the last") << 4 << "ts" << QJsonValue(1.0) << qint64(5);
        // Index 1 holds seq 2. Its new hash fits its new content, so it passes by itself, but seq
        // 3 still carries the old hash as its link and is reported.
        QTest::newRow("rehashed entry breaks the next link") << 1 << "rehash" << QJsonValue("x") << qint64(3);
        // Removing index 2 takes out seq 3, so the break is reported at seq 4, the first entry
        // whose predecessor no longer fits.
        QTest::newRow("removed from the middle") << 2 << "remove" << QJsonValue() << qint64(4);
    }
    void tamperingIsFoundAtItsEntry() {
        QFETCH(int, index);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(qint64, brokenAt);
        RoomsFixture f;
        for (int i = 0; i < 5; ++i)
            appendAudit(f.rooms, "Ada", QString("action %1").arg(i), QString("to #dev"));
        QJsonArray stored = f.rooms.readArray(kAuditKey);
        if (field == "remove") {
            stored.removeAt(index);
        } else if (field == "rehash") {
            // A forger who recomputes the changed entry's own hash is still caught by the link after it.
            QJsonObject entry = stored[index].toObject();
            entry.insert("action", "something else");
            entry.insert("hash", auditHash(entry));
            stored.replace(index, entry);
        } else {
            QJsonObject entry = stored[index].toObject();
            entry.insert(field, value);
            stored.replace(index, entry);
        }
        f.rooms.writeJson(kAuditKey, stored);
        const ChainCheck check = verifyChain(loadAudit(f.rooms));
        QVERIFY(!check.ok);
        QCOMPARE(check.brokenAt, brokenAt);
        QCOMPARE(chainBadge(check), "Broken @" + QString::number(brokenAt));
    }

    // The 501st append pushes out seq 1, so the log begins at seq 2 with a link to an entry that
    // is gone. That has to verify at the full 500 entries, although a shorter log beginning at seq
    // 2 is broken, as the next test shows.
    void keepsTheNewest500AndStillVerifies() {
        RoomsFixture f;
        for (int i = 0; i < 501; ++i)
            appendAudit(f.rooms, "Ada", "act", std::nullopt);
        const QList<QJsonObject> entries = loadAudit(f.rooms);
        QCOMPARE(entries.size(), 500);
        QCOMPARE(entries.first().value("seq").toInt(), 2);
        QVERIFY(verifyChain(entries).ok);
    }

    // Entries cut from either end of a log that never reached the limit break the chain, as does a seq that
    // does not run on by one.
    void cutLogsAreBroken_data() {
        QTest::addColumn<int>("dropFirst");
        QTest::addColumn<int>("dropLast");
        QTest::addColumn<int>("renumber"); // index whose seq is changed (and rehashed), -1 for none
        QTest::addColumn<qint64>("brokenAt");
        QTest::newRow("oldest entry removed") << 1 << 0 << -1 << qint64(2);
        QTest::newRow("oldest three removed") << 3 << 0 << -1 << qint64(4);
        // The four entries left still form a perfect chain, so the loss is visible only to
        // verifyStoredChain. It reports the first seq that is missing: 5 here, and 4 when two are
        // cut.
        QTest::newRow("newest entry removed") << 0 << 1 << -1 << qint64(5);
        QTest::newRow("newest two removed") << 0 << 2 << -1 << qint64(4);
        // Index 2 holds seq 3 and is renumbered to 7. The break is reported under the number now
        // stored in the entry, not under the one expected there.
        QTest::newRow("seq skips ahead") << 0 << 0 << 2 << qint64(7);
    }
    void cutLogsAreBroken() {
        QFETCH(int, dropFirst);
        QFETCH(int, dropLast);
        QFETCH(int, renumber);
        QFETCH(qint64, brokenAt);
        RoomsFixture f;
        for (int i = 0; i < 5; ++i)
            appendAudit(f.rooms, "Ada", QString("action %1").arg(i), std::nullopt);
        QVERIFY(verifyStoredChain(f.rooms).ok);
        QJsonArray stored = f.rooms.readArray(kAuditKey);
        for (int i = 0; i < dropFirst; ++i)
            stored.removeFirst();
        for (int i = 0; i < dropLast; ++i)
            stored.removeLast();
        if (renumber >= 0) {
            // A forger renumbers an entry and keeps its own link and hash consistent.
            QJsonObject entry = stored[renumber].toObject();
            entry.insert("seq", 7);
            entry.insert("hash", auditHash(entry));
            stored.replace(renumber, entry);
            // Later entries are relinked in ascending order because each takes the hash just
            // rewritten before it. Afterwards hashes and links all agree, and the jump from seq 2
            // to 7 is the only thing left to find.
            for (int i = renumber + 1; i < stored.size(); ++i) {
                QJsonObject next = stored[i].toObject();
                next.insert("prevHash", stored[i - 1].toObject().value("hash"));
                next.insert("hash", auditHash(next));
                stored.replace(i, next);
            }
        }
        f.rooms.writeJson(kAuditKey, stored);
        const ChainCheck check = verifyStoredChain(f.rooms);
        QVERIFY(!check.ok);
        QCOMPARE(check.brokenAt, brokenAt);
        if (dropLast == 0)
            QCOMPARE(verifyChain(loadAudit(f.rooms)).brokenAt, brokenAt); // seen in the entries alone
    }

    // A log that cannot be parsed loads as empty, and an empty chain verifies. The next append
    // therefore starts over at seq 1 with the zero link instead of failing.
    void unreadableLogStartsAgain() {
        RoomsFixture f;
        f.store->set(kAuditKey, "{broken");
        QVERIFY(verifyChain(loadAudit(f.rooms)).ok);
        const QJsonObject entry = appendAudit(f.rooms, "Ada", "act", std::nullopt);
        QCOMPARE(entry.value("seq").toInt(), 1);
        QCOMPARE(entry.value("prevHash").toString(), QString(32, '0'));
    }

    void oneLineCuts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("line");
        QTest::newRow("breaks joined") << " a\n\n\nb\r\nc " << 40 << "a b c";
        QTest::newRow("at the limit") << QString(40, 'x') << 40 << QString(40, 'x');
        // The ellipsis counts towards the limit, so a cut at 50 keeps 49 characters and adds one.
        // Text of exactly the limit, as in the row before, stays whole.
        QTest::newRow("past the limit") << QString(51, 'y') << 50 << QString(49, 'y') + "…";
        // The cut falls inside an emoji: the emoji goes whole, never half a surrogate pair.
        QTest::newRow("emoji at the cut") << "ab😀cd" << 4 << "ab…";
        // Limits count UTF-16 units, of which this emoji takes two. A limit of 4 leaves three
        // beside the ellipsis, just enough for "a" and the emoji.
        QTest::newRow("emoji before the cut") << "a😀bcd" << 4 << "a😀…";
        QTest::newRow("emoji at the limit") << "ab😀" << 4 << "ab😀";
        // The family is three emoji held together by joiners, eight units in all. Only four of
        // them would fit after "hi ", so the whole group is dropped instead of leaving a lone
        // parent.
        QTest::newRow("joined family") << "hi 👨‍👩‍👧 there" << 8 << "hi …";
        // A flag takes four units, so "go " and one flag fill the seven available and the cut
        // falls cleanly between the two flags.
        QTest::newRow("flag") << "go 🇫🇷🇫🇷" << 8 << "go 🇫🇷…";
    }
    void oneLineCuts() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, line);
        QCOMPARE(oneLine(text, limit), line);
    }
};

QTEST_GUILESS_MAIN(TestAuditLog)
#include "test_audit_log.moc"
