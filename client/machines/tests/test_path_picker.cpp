/*
 * Checks the text side of the folder picker. Typed input is split into a parent folder and a
 * partial name, the parent decides which folder to list, and the listing is filtered by the
 * partial name into suggestions. Pressing a suggestion builds the next input, and confirming
 * cleans up the final path. The cases pass plain strings and JSON entries, so nothing here touches
 * a disk or a connection.
 */
#include "machines/path_picker.h"

#include <QJsonObject>
#include <QTest>

using namespace tandry;

class TestPathPicker : public QObject {
    Q_OBJECT

private slots:
    void splitting_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("partial");
        QTest::addColumn<QString>("listed");
        QTest::newRow("nested") << "/home/ada/pro"
                                << "/home/ada"
                                << "pro"
                                << "/home/ada";
        // The trailing slash ends the parent, so the partial name is empty and the whole folder is
        // on offer.
        QTest::newRow("trailing slash") << "/home/ada/"
                                        << "/home/ada"
                                        << ""
                                        << "/home/ada";
        // The parent of a name directly under the root is "/" itself. Cutting at the last slash
        // alone would leave an empty parent, which means a relative path and would list "."
        // instead.
        QTest::newRow("under the root") << "/ho"
                                        << "/"
                                        << "ho"
                                        << "/";
        QTest::newRow("root") << "/"
                              << "/"
                              << ""
                              << "/";
        // Without a slash the parent stays empty, and "." appears only in the folder to list, not
        // in the split.
        QTest::newRow("relative name") << "proj"
                                       << ""
                                       << "proj"
                                       << ".";
        QTest::newRow("relative nested") << "src/li"
                                         << "src"
                                         << "li"
                                         << "src";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ".";
    }
    void splitting() {
        QFETCH(QString, input);
        QFETCH(QString, parent);
        QFETCH(QString, partial);
        QFETCH(QString, listed);
        const PathInput split = splitPathInput(input);
        QCOMPARE(split, (PathInput{parent, partial}));
        QCOMPARE(folderToList(split.parent), listed);
    }

    void suggestionsAreFoldersMatchingTheStartAtMostFifty() {
        QJsonArray entries{QJsonObject{{"name", "Projects"}, {"type", "directory"}},
                           QJsonObject{{"name", "pro.txt"}, {"type", "file"}},
                           QJsonObject{{"name", "prod"}, {"type", "directory"}},
                           QJsonObject{{"name", "apro"}, {"type", "directory"}},
                           QJsonObject{{"name", "link"}, {"type", "symlink"}}};
        // Matching ignores case, so "pro" finds "Projects". The file "pro.txt" fails on its type,
        // and "apro" fails because the match is at the start of the name.
        QCOMPARE(folderSuggestions(entries, "pro"), (QStringList{"Projects", "prod"}));
        // An empty partial name matches each folder but still leaves out the file and the symlink.
        // The order is that of the listing, not alphabetical.
        QCOMPARE(folderSuggestions(entries, ""), (QStringList{"Projects", "prod", "apro"}));
        // What a confused companion might list: nameless folders, names that are no names, entries that are
        // not objects, and names with a separator in them are left out rather than offered.
        const QJsonArray odd{QJsonObject{{"name", ""}, {"type", "directory"}},
                             QJsonObject{{"name", 7}, {"type", "directory"}},
                             QJsonObject{{"type", "directory"}},
                             QJsonObject{{"name", "."}, {"type", "directory"}},
                             QJsonObject{{"name", ".."}, {"type", "directory"}},
                             QJsonObject{{"name", "a/b"}, {"type", "directory"}},
                             "src",
                             QJsonObject{{"name", "src"}, {"type", "directory"}}};
        QCOMPARE(folderSuggestions(odd, ""), QStringList{"src"});
        QJsonArray many;
        for (int i = 0; i < 80; ++i)
            many.append(QJsonObject{{"name", QStringLiteral("d%1").arg(i)}, {"type", "directory"}});
        const QStringList cut = folderSuggestions(many, "d");
        QCOMPARE(cut.size(), 50);
        // With d0 to d79 all matching, the cut keeps the first fifty in listing order, so the last
        // one kept is d49.
        QCOMPARE(cut.last(), QStringLiteral("d49"));
    }

    void pressingASuggestion() {
        // The result ends in a slash, so splitting it again gives "/home/ada/src" as the parent
        // and an empty partial name: the next listing shows what is inside the pressed folder.
        QCOMPARE(inputForSuggestion("/home/ada", "src"), QStringLiteral("/home/ada/src/"));
        // The root already ends in a slash; joining must not produce "//srv/".
        QCOMPARE(inputForSuggestion("/", "srv"), QStringLiteral("/srv/"));
        // An empty parent lists the home (or the companion's current folder): its folders complete there, not
        // at the root, where they are not.
        QCOMPARE(inputForSuggestion("", "src", "/home/ada"), QStringLiteral("/home/ada/src/"));
        // With neither a parent nor a home the result stays relative, in line with listing ".".
        QCOMPARE(inputForSuggestion("", "src"), QStringLiteral("src/"));
        QCOMPARE(folderToList("", "/home/ada"), QStringLiteral("/home/ada"));
        // The home is used only when the parent is empty; a typed parent wins.
        QCOMPARE(folderToList("/srv", "/home/ada"), QStringLiteral("/srv"));
    }

    void suggestedAndConfirmed() {
        QCOMPARE(suggestedPaths("/Users/ada"), (QStringList{"/Users/ada", "/Users/ada/projects",
                                                            "/Users/ada/Documents", "/Users/ada/Desktop"}));
        // With no known home the suggestions start from "/home".
        QCOMPARE(suggestedPaths("").first(), QStringLiteral("/home"));
        // Outer spaces go first, then the whole run of trailing slashes; in the other order the
        // spaces would hide the slashes.
        QCOMPARE(confirmedPath("  /srv/app///  ", "/Users/ada"), QStringLiteral("/srv/app"));
        // Blank input confirms the home folder instead of an empty path.
        QCOMPARE(confirmedPath("  ", "/Users/ada"), QStringLiteral("/Users/ada"));
        QCOMPARE(confirmedPath("/", ""), QStringLiteral("/home"));
    }
};

QTEST_GUILESS_MAIN(TestPathPicker)
#include "test_path_picker.moc"
