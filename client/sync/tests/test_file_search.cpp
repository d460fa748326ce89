/*
 * Tests file search from the bottom up: turning a listing into file and folder items, scoring one
 * text against a query, and ranking and limiting the results of an index. A score of 0 is the best
 * match, larger scores are worse and a negative one means no match.
 */
#include "sync/file_search.h"

#include <QTest>

using namespace tandry;

namespace {
// Holds a file at the root, folders shared by several files and an empty line, which must give no
// item.
const QString kListing =
    QStringLiteral("src/main.cpp\nsrc/sync/engine.cpp\nREADME.md\n\nsrc/sync/engine.h\ndocs/guide.md\n");

// Keeps the order of the items, so comparisons check the ranking as well as the content.
QStringList paths(const QList<FileItem>& items) {
    QStringList list;
    for (const auto& item : items)
        list << item.fullPath;
    return list;
}
} // namespace

class FileSearchTest : public QObject {
    Q_OBJECT

private slots:
    void listingGivesFilesThenTheirFolders() {
        const auto items = fileItemsFromListing(kListing);
        // The five files keep the order of the listing, then each folder follows once, in the
        // order it is first met. README.md lies at the root and adds no folder.
        QCOMPARE(paths(items),
                 QStringList({"src/main.cpp", "src/sync/engine.cpp", "README.md", "src/sync/engine.h",
                              "docs/guide.md", "src/", "src/sync/", "docs/"}));
        QCOMPARE(items[1], (FileItem{"engine.cpp", "src/sync/", "src/sync/engine.cpp", "file"}));
        QCOMPARE(items[2], (FileItem{"README.md", "", "README.md", "file"}));
        // A folder's name keeps its closing slash and its path is that of the parent, so name and
        // path still join to the full path.
        QCOMPARE(items[6], (FileItem{"sync/", "src/", "src/sync/", "folder"}));
        QCOMPARE(items[5], (FileItem{"src/", "", "src/", "folder"}));
    }

    void termScores_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("score"); // negative: no match
        // The texts differ only in the case of a letter, which costs nothing.
        QTest::newRow("whole text") << "engine.cpp"
                                    << "Engine.cpp" << 0.0;
        // A match that does not cover the whole text costs a little, so that a whole match ranks
        // before it.
        QTest::newRow("inside the text") << "gine"
                                         << "engine.cpp" << 0.001;
        // One wrong letter out of the ten in the query gives 1/10; the folder in front of the name
        // adds nothing.
        QTest::newRow("one typo in ten") << "engime.cpp"
                                         << "src/engine.cpp" << 0.1;
        // Two of the six letters are wrong, which is past what is accepted.
        QTest::newRow("too many typos") << "enxxne"
                                        << "engine.cpp" << -1.0;
        QTest::newRow("one missing letter of three") << "egn"
                                                     << "engine" << -1.0;
        QTest::newRow("exact form") << "'ngine"
                                    << "engine.cpp" << 0.0;
        QTest::newRow("exact form needs the letters") << "'egine"
                                                      << "engine.cpp" << -1.0;
        QTest::newRow("prefix") << "^eng"
                                << "engine.cpp" << 0.0;
        QTest::newRow("prefix elsewhere") << "^gin"
                                          << "engine.cpp" << -1.0;
        QTest::newRow("suffix") << ".cpp$"
                                << "engine.cpp" << 0.0;
        QTest::newRow("suffix missing") << ".h$"
                                        << "engine.cpp" << -1.0;
        QTest::newRow("exclusion") << "!test"
                                   << "engine.cpp" << 0.0;
        QTest::newRow("exclusion hit") << "!gin"
                                       << "engine.cpp" << -1.0;
        // The marks combine: the exclusion mark turns the prefix test round, and the text does not
        // start with src.
        QTest::newRow("not a prefix") << "!^src"
                                      << "engine.cpp" << 0.0;
        QTest::newRow("not a suffix") << "!.cpp$"
                                      << "engine.cpp" << -1.0;
        QTest::newRow("whole-text form") << "=engine.cpp"
                                         << "engine.cpp" << 0.0;
        // The first term matches, but the second does not, and that alone rules the text out.
        QTest::newRow("all terms must match") << "eng .h$"
                                              << "engine.cpp" << -1.0;
        // The first term lies inside the text and scores 0.001, the prefix scores 0, so the
        // average is 0.0005.
        QTest::newRow("terms are averaged") << "engine.cp ^eng"
                                            << "engine.cpp" << 0.0005;
        // The first alternative fails and the second, a suffix, matches, which is enough.
        QTest::newRow("alternatives") << "xyzzy | .cpp$"
                                      << "engine.cpp" << 0.0;
    }
    void termScores() {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(double, score);
        const FuzzyMatcher matcher({1.0});
        const double got = matcher.scoreText(query, text);
        // For a missing match only the sign counts. Other scores are compared with a tolerance, as
        // they are computed in floating point.
        if (score < 0)
            QVERIFY2(got < 0, qPrintable(QString::number(got)));
        else
            QVERIFY2(qAbs(got - score) < 1e-9, qPrintable(QString::number(got)));
    }

    void resultsRankFileNameAboveFolders() {
        FileIndex index;
        index.setItems(fileItemsFromListing(kListing));
        // Only the first two places are fixed here; whatever else matches may follow them.
        QCOMPARE(paths(index.search("engine", 10)).mid(0, 2),
                 QStringList({"src/sync/engine.cpp", "src/sync/engine.h"}));
        QCOMPARE(paths(index.search("guide", 10)), QStringList({"docs/guide.md"}));
        // A query of blanks filters nothing and gives the first items in listing order, up to the
        // limit.
        QCOMPARE(paths(index.search("  ", 3)),
                 QStringList({"src/main.cpp", "src/sync/engine.cpp", "README.md"}));
        QVERIFY(index.search("qqqq", 10).isEmpty());
        // A match in the name beats one only in the path.
        QCOMPARE(paths(index.search("sync", 10)).first(), QString("src/sync/"));
    }

    void limitCountsFoldersToo() {
        QString listing;
        // Gives 17 items that all contain src: eight files, their eight folders and src/ itself.
        // The limit of 5 therefore has to cut, and the folder whose name matches must still come
        // first.
        for (int i = 0; i < 8; ++i)
            listing += QStringLiteral("src/dir%1/file%1.txt\n").arg(i);
        FileIndex index;
        index.setItems(fileItemsFromListing(listing));
        const auto found = index.search("src", 5);
        QCOMPARE(found.size(), 5);
        QCOMPARE(found.first().fullPath, QString("src/"));
        // An index that was never given items finds nothing.
        QVERIFY(FileIndex().search("src", 5).isEmpty());
    }
};

QTEST_GUILESS_MAIN(FileSearchTest)
#include "test_file_search.moc"
