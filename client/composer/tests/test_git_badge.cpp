/*
 * Checks which git status feeds the badge and when the badge is hidden. Each row gives a project
 * status and a session status, and gitBadgeFrom must pick one and take its line counts.
 */
#include "composer/git_badge.h"

#include <QJsonObject>
#include <QTest>

using namespace tandry::composer;

class TestGitBadge : public QObject {
    Q_OBJECT

private slots:
    void badge_data() {
        QTest::addColumn<QJsonValue>("project");
        QTest::addColumn<QJsonValue>("session");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("removed");
        // "linesAdded" is 40 to tell it apart from the unstaged count: the badge must show 12.
        const QJsonObject fresh{{"lastUpdatedAt", 5.0},
                                {"unstagedLinesAdded", 12},
                                {"unstagedLinesRemoved", 3},
                                {"linesAdded", 40}};
        // An update time of 0 means there is no status yet, so the 9 added lines must not appear.
        const QJsonObject never{{"lastUpdatedAt", 0.0}, {"unstagedLinesAdded", 9}};
        QTest::newRow("project's status") << QJsonValue(fresh) << QJsonValue(never) << true << 12 << 3;
        QTest::newRow("session's own when no project")
            << QJsonValue() << QJsonValue(fresh) << true << 12 << 3;
        // The session's status steps in only when the project's is absent. A project status that
        // was never updated still wins and hides the badge, although the session has 12 and 3 to
        // show.
        QTest::newRow("never updated") << QJsonValue(never) << QJsonValue(fresh) << false << 0 << 0;
        QTest::newRow("nothing") << QJsonValue() << QJsonValue() << false << 0 << 0;
    }
    void badge() {
        QFETCH(QJsonValue, project);
        QFETCH(QJsonValue, session);
        QFETCH(bool, shown);
        QFETCH(int, added);
        QFETCH(int, removed);
        const GitBadge badge = gitBadgeFrom(project, session);
        QCOMPARE(badge.shown, shown);
        QCOMPARE(badge.added, added);
        QCOMPARE(badge.removed, removed);
    }
};

QTEST_GUILESS_MAIN(TestGitBadge)
#include "test_git_badge.moc"
