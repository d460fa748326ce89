#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace tandry::markdown {

enum class TokenType {
    Plain,
    Comment,
    Docstring,
    String,
    Regex,
    Number,
    Decorator,
    Function,
    Method,
    Property,
    Import,
    ControlFlow,
    Keyword,
    Type,
    Modifier,
    Boolean,
    Comparison,
    Logical,
    Assignment,
    Operator,
    Bracket,
    Punctuation
};

// A token of one line: its place in the line, its kind and, for brackets, its nesting level (1 when
// unmatched).
struct CodeToken {
    qsizetype start = 0;
    qsizetype length = 0;
    TokenType type = TokenType::Plain;
    int nestLevel = 0;
    bool operator==(const CodeToken&) const = default;
};
using CodeLine = QList<CodeToken>;

// The code's tokens, line by line (the lines split at "\n"), each line covered from start to end. Every rule
// matches within one line; bracket levels run over the whole code. Without a language everything is plain.
QList<CodeLine> tokenizeCode(QStringView code, QStringView language);
// The tokens of `count` lines of the code from line `first` on: those lines of tokenizeCode's, without the
// work of the lines after them, and of those before only their brackets.
QList<CodeLine> tokenizeCodeLines(QStringView code, QStringView language, qsizetype first, qsizetype count,
                                  QStringView openBefore = {});
// The tokens of a piece of a longer code, after whose earlier lines the brackets `openBefore` are open (the
// openers, innermost last): those lines' tokens in the whole code.
QList<CodeLine> tokenizeCode(QStringView code, QStringView language, QStringView openBefore);
// The brackets open after the code, when `openBefore` were open before it (innermost last).
QString bracketsOpenAfter(QStringView code, QStringView openBefore = {});

// "keyword", "controlFlow", ...: the token kinds' names.
QString tokenTypeName(TokenType type);

} // namespace tandry::markdown
