/*
 * Checks when a chat row offers its text as a plain body and when it gives null, which leaves the
 * row to markdown. A small in-memory list model is set as the source of a ChatRowsModel, and the
 * tests read PlainBodyRole back from the row built over it. One test runs a table of kinds and
 * texts, each through a fresh pair of models. The other changes the source text afterwards and
 * follows the dataChanged signal through to the outer model.
 */
#include "session/chat_rows_model.h"

#include <QAbstractListModel>
#include <QSignalSpy>
#include <QTest>

using namespace tandry::session;

namespace {

// These numbers exist only in this file; roleNames() below ties them to the names the source
// offers.
enum SourceRole { Kind = Qt::UserRole + 1, Text, DisplayText, CreatedAt };

// A message list reduced to what the plain body reads.
class Messages : public QAbstractListModel {
public:
    struct Row {
        QString kind, text;
        QVariant displayText;
    };
    // Filled directly, without any model signals, so this must happen before the list is set as a
    // source. Later changes go through setText().
    QList<Row> rows;
    int rowCount(const QModelIndex& = {}) const override { return int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        const Row& row = rows.at(index.row());
        switch (role) {
        case Kind:
            return row.kind;
        case Text:
            return row.text;
        case DisplayText:
            return row.displayText;
        case CreatedAt:
            return 1700000000000.0;
        }
        return {};
    }
    QHash<int, QByteArray> roleNames() const override {
        return {{Kind, "kind"}, {Text, "text"}, {DisplayText, "displayText"}, {CreatedAt, "createdAt"}};
    }
    // Names Text as the only changed role, so a listener has to work out for itself which derived
    // roles depend on it.
    void setText(int row, const QString& text) {
        rows[row].text = text;
        emit dataChanged(index(row), index(row), {Text});
    }
};

} // namespace

class PlainBodyTest : public QObject {
    Q_OBJECT
private slots:
    // Only a text the markdown view would draw as one unstyled run is given; anything it styles, splits or
    // links is left to it.
    void plainBody_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("displayText");
        QTest::addColumn<QVariant>("expected"); // null: drawn as markdown

        // A QVariant holding nullptr: it is valid but isNull() is true, which is what plainBody()
        // tests.
        const QVariant none = QVariant::fromValue(nullptr);
        QTest::newRow("prompt") << "user-text"
                                << "Please fix test 3 and rerun the suite" << QVariant()
                                << QVariant("Please fix test 3 and rerun the suite");
        QTest::newRow("reply") << "agent-text"
                               << "I'll look at the failing test first." << QVariant()
                               << QVariant("I'll look at the failing test first.");
        // The display text takes the place of the raw one: the asterisks in the raw prompt do not
        // matter, since the shown words have no markup. The next row is the reverse case.
        QTest::newRow("shown text of a prompt")
            << "user-text"
            << "raw **prompt**" << QVariant("Shown words") << QVariant("Shown words");
        QTest::newRow("styled shown text") << "user-text"
                                           << "plain" << QVariant("**bold**") << none;
        QTest::newRow("bold") << "agent-text"
                              << "a **bold** word" << QVariant() << none;
        QTest::newRow("inline code") << "agent-text"
                                     << "run `ctest` now" << QVariant() << none;
        QTest::newRow("link") << "agent-text"
                              << "see https://example.com" << QVariant() << none;
        QTest::newRow("two lines") << "agent-text"
                                   << "first\nsecond" << QVariant() << none;
        QTest::newRow("header") << "agent-text"
                                << "# Title" << QVariant() << none;
        QTest::newRow("list") << "agent-text"
                              << "- item" << QVariant() << none;
        QTest::newRow("code block") << "agent-text"
                                    << "```\ncode\n```" << QVariant() << none;
        QTest::newRow("table") << "agent-text"
                               << "| a | b |\n|---|---|\n| 1 | 2 |" << QVariant() << none;
        // Without the delimiter line of the case above, the bars make no table and the text comes
        // back unchanged.
        QTest::newRow("a line of bars alone") << "agent-text"
                                              << "| a | b |" << QVariant() << QVariant("| a | b |");
        QTest::newRow("empty") << "agent-text"
                               << "" << QVariant() << none;
        // The letters hold no markup, so length alone makes this null.
        QTest::newRow("too long to check") << "agent-text" << QString(5000, 'a') << QVariant() << none;
        // Here and in the next row the text would pass, so the kind alone decides.
        QTest::newRow("event") << "agent-event"
                               << "plain" << QVariant() << none;
        QTest::newRow("tool call") << "tool-call"
                                   << "plain" << QVariant() << none;
    }
    void plainBody() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QVariant, displayText);
        QFETCH(QVariant, expected);
        // Declared before the outer model, so it is destroyed after the model that refers to it.
        Messages source;
        source.rows = {{kind, text, displayText}};
        ChatRowsModel rows;
        rows.setSourceModel(&source);
        const QVariant body = rows.data(rows.index(0, 0), ChatRowsModel::PlainBodyRole);
        // Nullness is compared first because toString() turns null into an empty string, which
        // would hide the difference between the two.
        QCOMPARE(body.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(body.toString(), expected.toString());
        QVERIFY(rows.roleNames().values().contains("plainBody"));
    }

    // A streamed reply that turns into markdown tells its row to draw it so.
    void textChangeRefreshesIt() {
        Messages source;
        source.rows = {{"agent-text", "plain so far", {}}};
        ChatRowsModel rows;
        rows.setSourceModel(&source);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        source.setText(0, "plain so far, then **bold**");
        // Argument 2 of dataChanged is the role list. The role must be named there: an empty list,
        // Qt's form for "all roles", would not pass.
        QVERIFY(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant>& args) {
            return args.at(2).value<QList<int>>().contains(ChatRowsModel::PlainBodyRole);
        }));
        QVERIFY(rows.data(rows.index(0, 0), ChatRowsModel::PlainBodyRole).isNull());
    }
};

QTEST_GUILESS_MAIN(PlainBodyTest)
#include "test_plain_body.moc"
