/*
 * Checks the texts, history grouping and link parsing behind the session info, history and join
 * screens. Most cases call plain functions with fixed inputs and compare whole strings. Times come
 * from at() and travel with the same zone, so results do not depend on the machine's own zone. The
 * last test drives JoinSessionModel objects instead, one after another, because a link left by one
 * model is picked up by the next; their order matters.
 */
#include "session/join_session_model.h"
#include "session/session_history_model.h"
#include "session/session_info_model.h"
#include "session/session_info_texts.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace tandry;

namespace {

// A zone with summer time, so day counting can be tested across 29 March 2026, which has only 23
// hours here.
const QTimeZone kZone("Europe/Berlin");

// Turns a wall-clock time in kZone into epoch milliseconds: 14:07 on 5 March 2026 is 13:07 UTC,
// while the same clock time on 30 March would be 12:07 UTC.
qint64 at(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kZone).toMSecsSinceEpoch();
}

Session session(const QString& id, qint64 updatedAt, const QString& path = {}) {
    Session s;
    // Both timestamps get the same value. Millisecond times are far below 2^53, so a double holds
    // them exactly.
    s.record = QJsonObject{{"id", id}, {"updatedAt", double(updatedAt)}, {"createdAt", double(updatedAt)}};
    // Without a path the metadata is left unset, which gives the grouping test a session that has
    // none.
    if (!path.isEmpty())
        s.metadata = QJsonObject{{"path", path}, {"host", "box"}, {"flavor", "codex"}};
    return s;
}

} // namespace

class SessionInfoTexts : public QObject {
    Q_OBJECT

private slots:
    // The expected dates, such as "3/5/26 2:07 PM", are in the US short format and would differ
    // under another default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void shortensIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("uuid") << "0f8fad5b-d9cb-469f-a165-70867728950e"
                              << "0f8fad5b...7728950e";
        // Eight characters from each end and three dots make 19, so twenty is the first length
        // that gets shorter.
        QTest::newRow("twenty characters") << "abcdefghij0123456789"
                                           << "abcdefgh...23456789";
        QTest::newRow("nineteen stay whole") << "abcdefghij012345678"
                                             << "abcdefghij012345678";
        QTest::newRow("short") << "abc"
                               << "abc";
        QTest::newRow("empty") << ""
                               << "";
    }
    void shortensIds() {
        QFETCH(QString, id);
        QFETCH(QString, shown);
        QCOMPARE(shortenSessionId(id), shown);
    }

    void namesRolesLinksAndMembers() {
        QCOMPARE(shareRoleText("collaborator"), QString("Can view and send messages"));
        // The role is matched exactly, case included; anything unknown, even "owner", gets the
        // text that promises less.
        for (const QString role : {"viewer", "", "owner", "Collaborator"})
            QCOMPARE(shareRoleText(role), QString("View only"));

        const double created = double(at(2026, 3, 5, 14, 7));
        // A label wins over the creation date, which is only the fallback title.
        QCOMPARE(shareLinkTitle(QJsonObject{{"label", "For Bo"}, {"createdAt", created}}, kZone),
                 QString("For Bo"));
        QCOMPARE(shareLinkTitle(QJsonObject{{"createdAt", created}}, kZone),
                 QString("Link created 3/5/26 2:07 PM"));
        QCOMPARE(shareMemberTitle(QJsonObject{{"name", "Bo"}}), QString("Bo"));
        QCOMPARE(shareMemberTitle(QJsonObject{{"name", QJsonValue::Null}}), QString("Tandry user"));
        QCOMPARE(shareMemberSubtitle(QJsonObject{{"createdAt", created}}, kZone),
                 QString("Joined 3/5/26 2:07 PM"));
    }

    void headsDaysByCalendar_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("heading");
        QTest::newRow("today") << QDate(2026, 3, 30) << "Today";
        // A day after today does not produce a negative count.
        QTest::newRow("a clock slightly ahead") << QDate(2026, 3, 31) << "Today";
        QTest::newRow("yesterday") << QDate(2026, 3, 29) << "Yesterday";
        QTest::newRow("two days") << QDate(2026, 3, 28) << "2 days ago";
        // Across the change to summer time (29 March 2026 in Berlin) a day is still one day.
        QTest::newRow("a week") << QDate(2026, 3, 23) << "7 days ago";
    }
    // Days are counted on the calendar, not as 24-hour spans: 23 to 30 March is 7 days although
    // only 167 hours pass between the two midnights.
    void headsDaysByCalendar() {
        QFETCH(QDate, day);
        QFETCH(QString, heading);
        QCOMPARE(historyDayHeading(day, QDate(2026, 3, 30)), heading);
    }

    // Two sessions a few minutes apart but on both sides of midnight fall under two headings.
    void groupsSessionsByLocalDay() {
        const qint64 now = at(2026, 3, 30, 9, 0);
        // The input is in no useful order: the oldest day comes last and today's sessions sit in
        // the middle, so the expected rows also prove the sorting.
        const std::vector<Session> sessions{
            session("a", at(2026, 3, 28, 23, 59), "/p/late"), session("b", at(2026, 3, 29, 0, 1), "/p/early"),
            session("c", at(2026, 3, 30, 8, 0), "/p/today"),  session("d", at(2026, 3, 30, 7, 0)),
            session("e", at(2026, 3, 27, 12, 0), "/p/older"),
        };
        const QList<HistoryRow> rows = historyRows(sessions, now, kZone);
        // Flattens the rows for one comparison: "# " marks a heading, "^" the first row of a group
        // and "v" the last. A session alone under its heading carries both, as in "b^v".
        QStringList shape;
        for (const HistoryRow& row : rows)
            shape << (row.heading ? "# " + row.title
                                  : row.sessionId + (row.groupFirst ? "^" : "") + (row.groupLast ? "v" : ""));
        QCOMPARE(shape, QStringList({"# Today", "c^", "dv", "# Yesterday", "b^v", "# 2 days ago", "a^v",
                                     "# 3 days ago", "e^v"}));
        // Row 0 is the "Today" heading, so row 1 is session c, titled by the last part of
        // "/p/today".
        QCOMPARE(rows[1].title, QString("today"));
        QCOMPARE(rows[1].flavor, QString("codex"));
        QVERIFY(historyRows({}, now, kZone).isEmpty());
    }

    void copiesMetadataIndentedByTwo() {
        // The path holds four spaces in a row. Qt indents by four per level, so halving every run
        // of four would reach into the value and change it.
        const QJsonObject metadata{{"host", "box"}, {"nested", QJsonObject{{"path", "/a    b"}}}};
        const QString text = metadataJson(metadata);
        QCOMPARE(text,
                 QString("{\n  \"host\": \"box\",\n  \"nested\": {\n    \"path\": \"/a    b\"\n  }\n}"));
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), metadata);
    }

    // The join screen reads its own address first, then the query's t and k.
    void findsTheJoinLink() {
        // The token must come through untouched: its slash, plus and equals sign are neither
        // decoded nor cut off.
        const QVariantMap address{{"t", "tok/a+b="}, {"fragment", "k=S2V5"}};
        QCOMPARE(joinLinkFromAddress(address), (SessionShareLink{"tok/a+b=", "S2V5"}));
        QCOMPARE(joinLinkFromQuery(address), std::nullopt);
        QCOMPARE(joinLinkFromAddress(QVariantMap{{"t", "x"}}), std::nullopt);
        QCOMPARE(joinLinkFromAddress(QVariantMap{{"t", "x"}, {"fragment", "other=1"}}), std::nullopt);
        const QVariantMap query{{"t", "x"}, {"k", "y"}};
        // The two readers do not overlap: the address form needs the key in the fragment and
        // ignores a k entry, while the query form needs k.
        QCOMPARE(joinLinkFromAddress(query), std::nullopt);
        QCOMPARE(joinLinkFromQuery(query), (SessionShareLink{"x", "y"}));
        QCOMPARE(joinLinkFromQuery(QVariantMap{{"t", "x"}, {"k", ""}}), std::nullopt);
    }

    // Without a link of its own the join screen takes the launch address once, then reports an invalid link.
    void joinScreenWithoutLink() {
        // Runs before any link has been handed over, so nothing can be picked up and the state
        // goes straight to invalid, with no error text.
        JoinSessionModel none;
        none.start();
        QCOMPARE(none.state(), QString("invalid"));
        QVERIFY(none.errorText().isEmpty());

        // The screen that finds the link in its address hands it on and asks to be replaced.
        JoinSessionModel first;
        first.setCleansAddress(true);
        first.setRouteParams(QVariantMap{{"t", "tok"}, {"fragment", "k=S2V5"}});
        QStringList replaced;
        // Connected before start(), because the request to be replaced is emitted during that
        // call.
        connect(&first, &JoinSessionModel::replaceRequested, this, [&](const QString& r) { replaced << r; });
        first.start();
        QCOMPARE(replaced, QStringList{"/session/join"});
        QCOMPARE(first.state(), QString("checking"));

        // Gets no route parameters, so its link can only be the one the first model left behind.
        JoinSessionModel second;
        second.setCleansAddress(true);
        second.start();
        QCOMPARE(second.link(), (SessionShareLink{"tok", "S2V5"}));

        JoinSessionModel third;
        third.start();
        QCOMPARE(third.link(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SessionInfoTexts)
#include "test_session_info_texts.moc"
