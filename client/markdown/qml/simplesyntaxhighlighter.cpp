/*
 * Keeps a token list for a document's text and colours each text block from it. Document edits and
 * property setters that bear on tokens go through retokenize(), which compares its inputs with
 * those of the last run and rebuilds m_lines only when one differs. QSyntaxHighlighter then calls
 * highlightBlock(), which finds its tokens by block number, so m_lines has to be up to date before
 * any colouring starts. Colours are looked up only while formats are built, so a new palette needs
 * no new tokens.
 */
#include "simplesyntaxhighlighter.h"

#include <QTextBlock>
#include <QTextDocument>

namespace tandry {

using markdown::CodeToken;
using markdown::TokenType;

SimpleSyntaxHighlighter::SimpleSyntaxHighlighter(QObject* parent)
    : QSyntaxHighlighter(parent) {
}

void SimpleSyntaxHighlighter::setTextDocument(QQuickTextDocument* document) {
    if (document == m_textDocument)
        return;
    m_textDocument = document;
    attach(document ? document->textDocument() : nullptr);
    Q_EMIT textDocumentChanged();
}

void SimpleSyntaxHighlighter::attach(QTextDocument* doc) {
    // This has to run while document() is still the old one. It drops the two lambdas connected
    // below, which would otherwise go on retokenizing for a document that is no longer shown.
    if (document())
        disconnect(document(), nullptr, this, nullptr);
    if (doc) {
        // Tokens depend on the whole text (bracket levels), so they are made again before the changed lines
        // are coloured (this connection comes before the one setDocument() makes). Replacing the whole text
        // reports the change while the document is still empty: once the edit is over, the text is checked
        // again.
        connect(doc, &QTextDocument::contentsChange, this, [this, doc](int, int removed, int added) {
            if (removed || added)
                retokenize(doc);
        });
        // After an ordinary edit the handler above has already rebuilt the tokens, so retokenize()
        // returns false here and the whole document is not coloured a second time.
        connect(doc, &QTextDocument::contentsChanged, this, [this, doc] {
            if (retokenize(doc))
                rehighlight();
        });
    }
    // The tokens are made before setDocument(), whose first colouring reads m_lines.
    retokenize(doc);
    setDocument(doc);
}

void SimpleSyntaxHighlighter::setLanguage(const QString& language) {
    if (language == m_language)
        return;
    m_language = language;
    // The language is not among the values retokenize() compares. Clearing the remembered text
    // makes a non-empty text count as changed, so it is tokenized under the new language.
    m_tokenizedText.clear();
    retokenize(document());
    rehighlight();
    Q_EMIT languageChanged();
}

void SimpleSyntaxHighlighter::setColors(const QVariantMap& colors) {
    if (colors == m_colors)
        return;
    m_colors = colors;
    rehighlight();
    Q_EMIT colorsChanged();
}

void SimpleSyntaxHighlighter::setWholeText(const QString& text) {
    if (text == m_wholeText)
        return;
    m_wholeText = text;
    if (retokenize(document()))
        rehighlight();
    Q_EMIT wholeTextChanged();
}

void SimpleSyntaxHighlighter::setFirstLine(int line) {
    if (line == m_firstLine)
        return;
    m_firstLine = line;
    if (retokenize(document()))
        rehighlight();
    Q_EMIT firstLineChanged();
}

void SimpleSyntaxHighlighter::setOpenBrackets(const QString& open) {
    if (open == m_openBrackets)
        return;
    m_openBrackets = open;
    if (retokenize(document()))
        rehighlight();
    Q_EMIT openBracketsChanged();
}

bool SimpleSyntaxHighlighter::retokenize(QTextDocument* doc) {
    // A piece's own lines are tokenized, with the brackets opened before them: a piece of a text of
    // megabytes costs its lines.
    const bool piece = !m_wholeText.isEmpty();
    // A non-empty whole text takes the place of the document's own text. With neither, the text is
    // empty.
    const QString text = piece ? m_wholeText : doc ? doc->toPlainText() : QString();
    // The block count is compared too, because in piece mode an added line leaves `text` unchanged
    // but needs one more line of tokens.
    const int lines = piece && doc ? doc->blockCount() : 0;
    // An empty m_lines forces a run, so the first call goes through even though an empty text
    // equals the initial m_tokenizedText.
    if (text == m_tokenizedText && m_firstLine == m_tokenizedFirst && lines == m_tokenizedLines &&
        m_openBrackets == m_tokenizedOpen && !m_lines.isEmpty())
        return false;
    m_tokenizedText = text;
    m_tokenizedFirst = m_firstLine;
    m_tokenizedLines = lines;
    m_tokenizedOpen = m_openBrackets;
    m_lines = piece ? markdown::tokenizeCodeLines(text, m_language, m_firstLine, lines)
                    : markdown::tokenizeCode(text, m_language, m_openBrackets);
    return true;
}

QString SimpleSyntaxHighlighter::colorKey(TokenType type, int nestLevel) {
    switch (type) {
    case TokenType::Keyword:
    case TokenType::ControlFlow:
    case TokenType::Type:
    case TokenType::Modifier:
    case TokenType::Assignment:
    case TokenType::Comparison:
    case TokenType::Logical:
    case TokenType::Decorator:
    case TokenType::Import:
        return QStringLiteral("syntaxKeyword");
    case TokenType::String:
    case TokenType::Regex:
        return QStringLiteral("syntaxString");
    case TokenType::Number:
    case TokenType::Boolean:
        return QStringLiteral("syntaxNumber");
    case TokenType::Function:
    case TokenType::Method:
        return QStringLiteral("syntaxFunction");
    case TokenType::Comment:
    case TokenType::Docstring:
        return QStringLiteral("syntaxComment");
    case TokenType::Bracket: {
        // Levels 1 to 5 map to themselves, 6 gives 1 and 7 gives 2. A remainder of 0 becomes 5,
        // since the keys start at 1.
        const int slot = nestLevel % 5;
        return QStringLiteral("syntaxBracket%1").arg(slot == 0 ? 5 : slot);
    }
    default:
        return QStringLiteral("syntaxDefault");
    }
}

// Weight does not follow colour: Method shares the colour of Function, and Modifier that of
// Keyword, yet both keep the normal weight.
bool SimpleSyntaxHighlighter::isSemiBold(TokenType type) {
    return type == TokenType::Keyword || type == TokenType::ControlFlow || type == TokenType::Type ||
           type == TokenType::Function;
}

QTextCharFormat SimpleSyntaxHighlighter::formatFor(const CodeToken& token) const {
    QTextCharFormat format;
    const QVariant colour = m_colors.value(colorKey(token.type, token.nestLevel));
    // A key missing from the map leaves the foreground unset, so the text keeps its default colour
    // while the weight still applies.
    if (colour.isValid())
        format.setForeground(colour.value<QColor>());
    format.setFontWeight(isSemiBold(token.type) ? QFont::DemiBold : QFont::Normal);
    return format;
}

void SimpleSyntaxHighlighter::highlightBlock(const QString& text) {
    const int line = currentBlock().blockNumber();
    if (line < 0 || line >= m_lines.size())
        return;
    for (const CodeToken& token : m_lines[line]) {
        // A token reaching past the block's end does not fit this text, and colouring stops there.
        // In a two-character block, a token at 1 of length 3 ends at 4 and is dropped with those
        // after it.
        if (token.start + token.length > text.size())
            break;
        setFormat(int(token.start), int(token.length), formatFor(token));
    }
}

} // namespace tandry
