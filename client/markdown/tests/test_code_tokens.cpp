/*
 * Runs source text through tokenizeCode and checks which parts get which colour. describe() turns
 * the tokens of each line into text such as "keyword:const", leaving out plain ones, and the table
 * in rules_data holds the texts expected for several languages. The later tests compare tokens
 * directly: a range of lines tokenized by tokenizeCodeLines, or tokenized alone with the open
 * brackets found by bracketsOpenAfter, must equal the same range taken from the whole code.
 */
#include "markdown/code_tokens.h"

#include <QTest>

using namespace tandry::markdown;

namespace {

// The coloured tokens of every line, "kind:text" (brackets "bracketN:("), lines joined by " / ".
QString describe(const QString& code, const QString& language) {
    const QList<CodeLine> lines = tokenizeCode(code, language);
    // Split at line breaks as the tokenizer's lines are, so that texts[l] is the text in which the
    // offsets of lines[l] count.
    const QStringList texts = code.split(u'\n');
    QStringList out;
    for (int l = 0; l < lines.size(); ++l) {
        QStringList tokens;
        qsizetype covered = 0;
        for (const CodeToken& t : lines[l]) {
            Q_ASSERT(t.start == covered); // every line is covered from start to end
            // Moved on before the Plain check, as plain tokens are left out of the result but
            // still take up room: in "x = 1" the = may start at 2 because plain text covers 0 and
            // 1.
            covered = t.start + t.length;
            if (t.type == TokenType::Plain)
                continue;
            QString kind = tokenTypeName(t.type);
            if (t.type == TokenType::Bracket)
                kind += QString::number(t.nestLevel);
            tokens.append(kind + u':' + texts[l].mid(t.start, t.length));
        }
        // The last token must reach the end of the line. An empty line passes with no tokens, as
        // both sides are 0.
        Q_ASSERT(covered == texts[l].size());
        // A line without coloured tokens adds an empty entry, which keeps the " / " marks in step
        // with the lines.
        out.append(tokens.join(u' '));
    }
    return out.join(QStringLiteral(" / "));
}

} // namespace

class TestCodeTokens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tokens");
        // Bracket levels count what is open: in "a<(c)>" the < is coloured as a comparison but
        // still counts as the first level, so the ( gets 2. A closer takes the level of its
        // opener, and one of the wrong kind, as in "(]", takes 1.
        const QList<std::tuple<const char*, const char*, const char*, const char*>> cases{
            {"no language is plain", "", "if (x) { return 1 }", ""},
            {"C preprocessor line is a comment", "c", "#include <stdio.h>", "comment:#include <stdio.h>"},
            {"python comment", "python", "x = 1  # note", "assignment:= number:1 comment:# note"},
            {"nested parentheses colour by level", "js", "f((a))",
             "function:f bracket1:( bracket2:( bracket2:) bracket1:)"},
            {"levels run across lines", "js", "{\n}", "bracket1:{ / bracket1:}"},
            {"a mismatched closer has level 1", "js", "(]", "bracket1:( bracket1:]"},
            {"angle brackets count as openers", "ts", "a<(c)>",
             "comparison:< bracket2:( bracket2:) comparison:>"},
            {"keywords and strings", "js", "const s = \"a\\\"b\";",
             "keyword:const assignment:= string:\"a\\\"b\" punctuation:;"},
            {"function definition names", "py",
             "def run(x):", "keyword:def function:run bracket1:( bracket1:) operator::"},
            {"method and property", "js", "a.b.c()",
             "punctuation:. property:b punctuation:. function:c bracket1:( bracket1:)"},
            {"numbers", "js", "0x1F 0b10 0o7 1.5e3 12px", "number:0x1F number:0b10 number:0o7 number:1.5e3"},
            {"decorator", "py", "@cache", "decorator:@cache"},
            {"block comment closes on the line", "c", "a /* b */ c", "comment:/* b */"},
            {"line comment", "js", "x // y", "comment:// y"},
            {"escaped quotes and slashes open nothing", "sh", R"(echo \"a\" "b" \/x/)",
             R"(string:"b" operator:/ operator:/)"},
            {"docstring", "py", "'''doc''' x", "docstring:'''doc'''"},
            {"regex with flags", "js", "s.match(/a+b/gi)",
             "punctuation:. function:match bracket1:( regex:/a+b/gi bracket1:)"},
            {"operators", "js", "a === b && !c", "comparison:=== logical:&& logical:!"},
            {"import words come first", "ts", "export default x", "import:export modifier:default"},
            {"typescript types", "typescript", "let r: Partial<T>",
             "keyword:let operator:: type:Partial comparison:< comparison:>"},
            {"java modifiers", "java", "synchronized void f", "modifier:synchronized type:void"},
            {"python words", "python", "x is not None", "keyword:is keyword:not boolean:None"},
            {"python words only in python", "js", "x is not None", "boolean:None"},
            {"words are case-sensitive", "js", "If TRUE", ""},
            {"language compared in lower case", "Python", "lambda", "keyword:lambda"},
        };
        // The values fill the columns in the order these were added: language, code, tokens.
        for (const auto& [name, language, code, tokens] : cases)
            QTest::newRow(name) << QString::fromUtf8(language) << QString::fromUtf8(code)
                                << QString::fromUtf8(tokens);
    }
    void rules() {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, tokens);
        QCOMPARE(describe(code, language), tokens);
    }

    void everyLineIsCovered() {
        const QString code = QStringLiteral("int main() {\n\treturn 0; // done\n}\n");
        const QList<CodeLine> lines = tokenizeCode(code, u"c");
        // Three line breaks make four lines; the last one, after the final break, is empty and has
        // no tokens.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.last().isEmpty());
    }

    // A piece of the lines is tokenized as the whole code's tokens of those lines, bracket levels opened
    // before it included.
    void aPieceOfTheLinesIsTokenizedAsInTheWhole() {
        // Six lines, the last of them empty. The first leaves ( and [ open, so in ts the { on the
        // second is level 3 and the ( after it level 4. Further down come a ( inside a comment and
        // a ) that g(h) did not open.
        const QString code = QStringLiteral("f(a, [b,\n  {c: (d)}\n], e)\n// (\ng(h)) + x\n");
        for (const char* language : {"ts", ""}) {
            const QList<CodeLine> whole = tokenizeCode(code, QString::fromUtf8(language));
            for (qsizetype first = 0; first <= whole.size(); ++first)
                for (qsizetype count : {1, 2, 10})
                    QCOMPARE(tokenizeCodeLines(code, QString::fromUtf8(language), first, count),
                             whole.mid(first, count));
            // The same lines alone, told which brackets the lines before left open.
            const QStringList lines = code.split(u'\n');
            for (qsizetype first = 0; first < lines.size(); ++first) {
                // For first = 1 this is what "f(a, [b," leaves open; for first = 0 the text before
                // is empty.
                const QString before = bracketsOpenAfter(lines.mid(0, first).join(u'\n'));
                const QString piece = lines.mid(first, 2).join(u'\n');
                // The piece at the end has one line and not two, so the count is taken from its
                // own line breaks.
                QCOMPARE(tokenizeCode(piece, QString::fromUtf8(language), before),
                         whole.mid(first, piece.count(u'\n') + 1));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestCodeTokens)
#include "test_code_tokens.moc"
