/*
 * Splits source code into typed tokens, line by line. The rules that could match a line are run
 * over all of it, the matches are sorted by where they start, and each match that doesn't overlap
 * the token before it is kept; the gaps become plain tokens. Rules are regular expressions built
 * once per dialect, and at the same start the earlier rule wins. Bracket levels come from a
 * separate scan. Its stack is the only state that passes from line to line, so a caller can start
 * in the middle of a text by handing in the brackets open there.
 */
#include "markdown/code_tokens.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <bitset>
#include <limits>
#include <memory>
#include <vector>

namespace tandry::markdown {

namespace {

struct Rule {
    QRegularExpression pattern;
    TokenType type;
    bool nameOnly; // the token is the first capture, found at its first occurrence within the match
    // The rule can only match a line holding one of these ASCII characters (all bits clear: any line).
    std::bitset<128> needs;
    // For the word lists, merged into one pattern: the kind of each capture group, in list order.
    std::vector<TokenType> groupTypes;
};

using CharMask = std::bitset<128>;

CharMask maskOf(const char* chars) {
    CharMask mask;
    // The bitset has 128 places and set() throws beyond them; the mask keeps the index in range.
    for (const char* c = chars; *c; ++c)
        mask.set(uchar(*c) & 127);
    return mask;
}

// The ASCII characters a line holds.
CharMask maskOf(QStringView line) {
    CharMask mask;
    for (QChar c : line) {
        // Other characters are left out because set() would throw for them, and no rule asks for
        // them.
        if (c.unicode() < 128)
            mask.set(c.unicode());
    }
    return mask;
}

QString alternatives(const QStringList& words) {
    QStringList escaped;
    for (const QString& w : words)
        escaped.append(QRegularExpression::escape(w));
    return escaped.join(u'|');
}

enum class Dialect { Base, Python, TypeScript, Java };

// Compares exactly, so the name must already be in lower case, as tokenizeCodeLines passes it.
// Languages not named here share the base rules.
Dialect dialectOf(const QString& language) {
    if (language == u"python" || language == u"py")
        return Dialect::Python;
    if (language == u"typescript" || language == u"ts")
        return Dialect::TypeScript;
    if (language == u"java")
        return Dialect::Java;
    return Dialect::Base;
}

// Builds one dialect's rules in order of priority: the patterns in `before`, then the word lists
// merged into one rule, then the operators and marks in `after`. The place in the returned vector
// decides which rule wins where two match at the same start.
std::vector<Rule> buildRules(Dialect dialect) {
    QStringList control{"if",       "else",   "elif",  "for", "while", "do",      "switch", "case", "break",
                        "continue", "return", "yield", "try", "catch", "finally", "throw",  "with"};
    QStringList keywords{"function",  "const", "let",    "var",   "def",       "class",
                         "interface", "enum",  "struct", "union", "namespace", "module"};
    QStringList types{"int", "string",  "bool",  "float",  "double", "char",   "void",
                      "any", "unknown", "never", "object", "array",  "number", "boolean"};
    QStringList modifiers{"public",  "private",  "protected", "static", "final",  "abstract",
                          "virtual", "override", "async",     "await",  "export", "default"};
    const QStringList constants{"true", "false", "null", "undefined", "None", "True", "False", "nil"};
    const QStringList imports{"import", "from", "export", "require", "include", "using", "package"};
    // A dialect only adds words to the base lists; what the base knows holds for each of them.
    switch (dialect) {
    case Dialect::Python:
        keywords << "def"
                 << "lambda"
                 << "pass"
                 << "global"
                 << "nonlocal"
                 << "as"
                 << "in"
                 << "is"
                 << "not"
                 << "and"
                 << "or";
        types << "str"
              << "list"
              << "dict"
              << "tuple"
              << "set";
        break;
    case Dialect::TypeScript:
        types << "Record"
              << "Partial"
              << "Required"
              << "Readonly"
              << "Pick"
              << "Omit";
        keywords << "type"
                 << "interface"
                 << "extends"
                 << "implements"
                 << "keyof"
                 << "typeof";
        break;
    case Dialect::Java:
        keywords << "package"
                 << "extends"
                 << "implements"
                 << "super"
                 << "this";
        modifiers << "synchronized"
                  << "transient"
                  << "volatile"
                  << "native"
                  << "strictfp";
        break;
    case Dialect::Base:
        break;
    }

    // A name may hold "$" as well as word characters but can't start with a digit. It is put into
    // the patterns below as their one capture group.
    const char* name = "[A-Za-z_$][\\w$]*";
    struct Row {
        QString pattern;
        TokenType type;
        bool nameOnly;
        const char* needs;
    };
    // The order settles ties at the same start. The docstring row stands before the string row,
    // which would otherwise take the first two of three quotes as an empty string. Likewise the
    // regex row comes before the operators, so "/a/" is one token and not two divisions around a
    // name.
    const std::vector<Row> before{
        {R"(/\*.*?\*/)", TokenType::Comment, false, "/"},
        {R"(//.*$)", TokenType::Comment, false, "/"},
        {R"(#.*$)", TokenType::Comment, false, "#"},
        {R"("""[\s\S]*?"""|'''[\s\S]*?''')", TokenType::Docstring, false, "\"'"},
        // A quote or slash right after a backslash opens nothing: were it looked at, a line of escaped quotes
        // or slashes would be read again from each of them to its end.
        {R"((?<!\\)(?:"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|`(?:[^`\\]|\\.)*`))", TokenType::String, false,
         "\"'`"},
        {R"((?<!\\)/(?:[^/\\\n]|\\.)+/[gimuy]*)", TokenType::Regex, false, "/"},
        {R"(\b(?:0x[0-9a-fA-F]+|0b[01]+|0o[0-7]+|\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)\b)", TokenType::Number,
         false, "0123456789"},
        {R"(@\w+)", TokenType::Decorator, false, "@"},
        {QStringLiteral("\\b(?:async\\s+function|function|def)\\s+(%1)").arg(name), TokenType::Function, true,
         ""},
        {QStringLiteral("(%1)(?=\\s*\\()").arg(name), TokenType::Function, true, "("},
        {QStringLiteral("\\.(%1)(?=\\()").arg(name), TokenType::Method, true, "("},
        {QStringLiteral("\\.(%1)").arg(name), TokenType::Property, true, "."},
    };
    // Comparison comes first, so "==" is one token and not an assignment, and "!=" does not begin
    // with a logical "!". An assignment such as "+=" is in turn tried before the plain operator
    // "+".
    const std::vector<Row> after{
        {R"(===|!==|==|!=|<=|>=|<|>)", TokenType::Comparison, false, "=!<>"},
        {R"(&&|\|\||!)", TokenType::Logical, false, "&|!"},
        {R"(=|\+=|-=|\*=|/=|%=|\|=|&=|\^=)", TokenType::Assignment, false, "="},
        {R"(\+|-|\*|/|%|\*\*)", TokenType::Operator, false, "+-*/%"},
        {R"([?:])", TokenType::Operator, false, "?:"},
        {R"([()\[\]{}])", TokenType::Bracket, false, "()[]{}"},
        {R"([.,;])", TokenType::Punctuation, false, ".,;"},
    };
    // An empty `needs` gives a mask without bits, which lets the rule run on each line. optimize()
    // compiles the pattern here, while the rules are built, and not during the first lines
    // tokenized.
    auto makeRule = [](const Row& row) {
        Rule rule{QRegularExpression(row.pattern), row.type, row.nameOnly, maskOf(row.needs), {}};
        rule.pattern.optimize();
        return rule;
    };
    std::vector<Rule> rules;
    for (const Row& row : before)
        rules.push_back(makeRule(row));
    // The word lists, in their order, as one pattern: a whole word matches the first list that holds it, as
    // it would if each list were a rule of its own.
    const std::vector<std::pair<const QStringList*, TokenType>> lists{
        {&imports, TokenType::Import}, {&control, TokenType::ControlFlow}, {&keywords, TokenType::Keyword},
        {&types, TokenType::Type},     {&modifiers, TokenType::Modifier},  {&constants, TokenType::Boolean}};
    QStringList groups;
    Rule words;
    words.type = TokenType::Plain;
    words.nameOnly = false;
    for (const auto& [list, type] : lists) {
        // Each list is one capture group, so group 1 belongs to the first entry of groupTypes,
        // group 2 to the second and so on. A further capture group inside the pattern would shift
        // them.
        groups.append(u'(' + alternatives(*list) + u')');
        words.groupTypes.push_back(type);
    }
    // The outer group doesn't capture, which keeps the numbering. The closing word boundary makes
    // "do" fail inside "double", so the search goes on to the type "double". The rule's `needs`
    // stays empty, so it runs on each line.
    words.pattern = QRegularExpression(QStringLiteral("\\b(?:%1)\\b").arg(groups.join(u'|')));
    words.pattern.optimize();
    rules.push_back(std::move(words));
    for (const Row& row : after)
        rules.push_back(makeRule(row));
    return rules;
}

// The first call builds the rules of all four dialects, whichever is asked for. They live until
// the program ends, so the returned reference stays valid.
const std::vector<Rule>& rulesFor(Dialect dialect) {
    static const std::vector<Rule> base = buildRules(Dialect::Base);
    static const std::vector<Rule> python = buildRules(Dialect::Python);
    static const std::vector<Rule> typescript = buildRules(Dialect::TypeScript);
    static const std::vector<Rule> java = buildRules(Dialect::Java);
    switch (dialect) {
    case Dialect::Python:
        return python;
    case Dialect::TypeScript:
        return typescript;
    case Dialect::Java:
        return java;
    case Dialect::Base:
        break;
    }
    return base;
}

struct Match {
    qsizetype start;
    qsizetype end;
    int rule; // the rule's place in the order, for matches that start together
    TokenType type;
};

// Bracket levels across lines: an opener gets the stack's size after the push; a closer that matches the
// opener it pops gets the size after the pop plus one; anything else has no level.
class BracketLevels {
public:
    // The characters are pushed in the order given, so the innermost bracket has to be last, which
    // is also the order open() returns.
    explicit BracketLevels(QStringView openBefore = {}) {
        for (QChar c : openBefore)
            m_stack.push_back(c.unicode());
    }
    QString open() const {
        // QChar is one 16-bit unit like char16_t, so the stack's memory can be read as the
        // string's characters.
        return QString(reinterpret_cast<const QChar*>(m_stack.data()), qsizetype(m_stack.size()));
    }

    // Levels of the brackets of one line, by position in the line (0: none).
    void scanLine(QStringView line, std::vector<int>& levels) {
        levels.assign(size_t(line.size()), 0);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t c = line[i].unicode();
            if (c == '(' || c == '[' || c == '{' || c == '<') {
                m_stack.push_back(c);
                levels[size_t(i)] = int(m_stack.size());
            } else if (c == ')' || c == ']' || c == '}' || c == '>') {
                if (m_stack.empty())
                    continue;
                const char16_t open = m_stack.back();
                m_stack.pop_back();
                if ((open == '(' && c == ')') || (open == '[' && c == ']') || (open == '{' && c == '}') ||
                    (open == '<' && c == '>'))
                    levels[size_t(i)] = int(m_stack.size()) + 1;
            }
        }
    }

    // The stack after a line whose levels are not wanted.
    void skipLine(QStringView line) {
        for (QChar ch : line) {
            const char16_t c = ch.unicode();
            if (c == '(' || c == '[' || c == '{' || c == '<')
                m_stack.push_back(c);
            else if ((c == ')' || c == ']' || c == '}' || c == '>') && !m_stack.empty())
                m_stack.pop_back();
        }
    }

private:
    std::vector<char16_t> m_stack;
};

} // namespace

QList<CodeLine> tokenizeCode(QStringView code, QStringView language) {
    return tokenizeCodeLines(code, language, 0, std::numeric_limits<qsizetype>::max());
}

QList<CodeLine> tokenizeCode(QStringView code, QStringView language, QStringView openBefore) {
    return tokenizeCodeLines(code, language, 0, std::numeric_limits<qsizetype>::max(), openBefore);
}

QString bracketsOpenAfter(QStringView code, QStringView openBefore) {
    BracketLevels brackets(openBefore);
    // The whole code can go in as one line, since line breaks are not brackets and leave the stack
    // alone.
    brackets.skipLine(code);
    return brackets.open();
}

QList<CodeLine> tokenizeCodeLines(QStringView code, QStringView language, qsizetype first, qsizetype count,
                                  QStringView openBefore) {
    QList<CodeLine> lines;
    qsizetype at = 0;
    const auto wanted = [&at, first, count] {
        // Written as a difference because `count` may be the largest qsizetype, and first + count
        // would then overflow.
        return at >= first && at - first < count;
    };
    // Without a language each wanted line is one plain token, and an empty line gets a token of
    // length 0. With a language an empty line has no tokens.
    if (language.isEmpty()) {
        for (QStringView line : code.tokenize(u'\n')) {
            if (wanted())
                lines.append(CodeLine{CodeToken{0, line.size(), TokenType::Plain, 0}});
            ++at;
        }
        return lines;
    }
    const std::vector<Rule>& rules = rulesFor(dialectOf(language.toString().toLower()));
    BracketLevels brackets(openBefore);
    std::vector<int> levels;
    std::vector<Match> matches;
    for (QStringView line : code.tokenize(u'\n')) {
        // Lines after the last wanted one end the loop, so the cost depends on where the wanted
        // part ends and not on the length of the code.
        if (!wanted()) {
            // Only the brackets of the lines before count, for the levels of those after.
            if (at < first)
                brackets.skipLine(line);
            else
                break;
            ++at;
            continue;
        }
        ++at;
        // Runs before the rules, as the bracket tokens below look up their levels by position.
        brackets.scanLine(line, levels);
        matches.clear();
        const CharMask present = maskOf(line);
        for (int r = 0; r < int(rules.size()); ++r) {
            const Rule& rule = rules[size_t(r)];
            // Saves running a pattern that can't match: a line without a quote character never
            // reaches the string rule.
            if (rule.needs.any() && (rule.needs & present).none())
                continue;
            QRegularExpressionMatchIterator it = rule.pattern.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (!rule.groupTypes.empty()) {
                    // The groups are alternatives, so one of them took part in the match; the
                    // others report a start of -1.
                    int group = 1;
                    while (group < int(rule.groupTypes.size()) && m.capturedStart(group) < 0)
                        ++group;
                    matches.push_back(
                        {m.capturedStart(), m.capturedEnd(), r, rule.groupTypes[size_t(group - 1)]});
                } else if (!rule.nameOnly) {
                    matches.push_back({m.capturedStart(), m.capturedEnd(), r, rule.type});
                } else {
                    // The match can be wider than the token. In "a.size" the property match starts
                    // at 1 and the name lies one character into it, so the token runs from 2 to 6
                    // and the dot is left to the punctuation rule.
                    const QStringView name = m.capturedView(1);
                    const qsizetype at = m.capturedView(0).indexOf(name);
                    matches.push_back(
                        {m.capturedStart() + at, m.capturedStart() + at + name.size(), r, rule.type});
                }
            }
        }
        // Has to be a stable sort: the matches were added in rule order, and at equal starts that
        // order decides which one is kept.
        std::stable_sort(matches.begin(), matches.end(),
                         [](const Match& a, const Match& b) { return a.start < b.start; });
        CodeLine tokens;
        qsizetype end = 0;
        for (const Match& m : matches) {
            // Drops matches that begin inside the last token, and empty ones. In "a//b" with its
            // quotes, the string runs from 0 to 6, so the comment found at 2 is skipped.
            if (m.start < end || m.end <= m.start)
                continue;
            // Together with the rest added after the loop, this makes the tokens cover the line
            // from start to end with no gap and no overlap.
            if (m.start > end)
                tokens.append({end, m.start - end, TokenType::Plain, 0});
            const TokenType type = m.type;
            // A closer without a partner has level 0 in the scan and is raised to 1, so a bracket
            // token's level is at least 1 and other tokens have 0.
            const int level = type == TokenType::Bracket ? std::max(1, levels[size_t(m.start)]) : 0;
            tokens.append({m.start, m.end - m.start, type, level});
            end = m.end;
        }
        if (end < line.size())
            tokens.append({end, line.size() - end, TokenType::Plain, 0});
        lines.append(std::move(tokens));
    }
    return lines;
}

// The enum's value is the index, so the table has to keep the order of TokenType; a new type needs
// its name at the same place, and one at the end without a name would be read past the table.
QString tokenTypeName(TokenType type) {
    static const char* const names[] = {"plain",   "comment",     "docstring", "string",     "regex",
                                        "number",  "decorator",   "function",  "method",     "property",
                                        "import",  "controlFlow", "keyword",   "type",       "modifier",
                                        "boolean", "comparison",  "logical",   "assignment", "operator",
                                        "bracket", "punctuation"};
    return QString::fromLatin1(names[int(type)]);
}

} // namespace tandry::markdown
