#include "simplesyntaxhighlighter.h"

#include <QTextBlock>
#include <QTextDocument>

namespace tandry {

using markdown::CodeToken;
using markdown::TokenType;

SimpleSyntaxHighlighter::SimpleSyntaxHighlighter(QObject* parent)
    : QSyntaxHighlighter(parent) {}

void SimpleSyntaxHighlighter::setTextDocument(QQuickTextDocument* document) {
    if (document == m_textDocument)
        return;
    if (m_textDocument && m_textDocument->textDocument())
        disconnect(m_textDocument->textDocument(), nullptr, this, nullptr);
    m_textDocument = document;
    QTextDocument* doc = document ? document->textDocument() : nullptr;
    if (doc) {
        // Tokens depend on the whole text (bracket levels), so they are made again before the new text is coloured.
        connect(doc, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
            if (removed || added)
                retokenize();
        });
    }
    retokenize();
    setDocument(doc);
    Q_EMIT textDocumentChanged();
}

void SimpleSyntaxHighlighter::setLanguage(const QString& language) {
    if (language == m_language)
        return;
    m_language = language;
    m_tokenizedText.clear();
    retokenize();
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

void SimpleSyntaxHighlighter::retokenize() {
    QTextDocument* doc = document() ? document() : (m_textDocument ? m_textDocument->textDocument() : nullptr);
    const QString text = doc ? doc->toPlainText() : QString();
    if (text == m_tokenizedText && !m_lines.isEmpty())
        return;
    m_tokenizedText = text;
    m_lines = markdown::tokenizeCode(text, m_language);
}

QString SimpleSyntaxHighlighter::colorKey(TokenType type, int nestLevel) {
    switch (type) {
    case TokenType::Keyword: case TokenType::ControlFlow: case TokenType::Type: case TokenType::Modifier:
    case TokenType::Assignment: case TokenType::Comparison: case TokenType::Logical: case TokenType::Decorator:
    case TokenType::Import:
        return QStringLiteral("syntaxKeyword");
    case TokenType::String: case TokenType::Regex:
        return QStringLiteral("syntaxString");
    case TokenType::Number: case TokenType::Boolean:
        return QStringLiteral("syntaxNumber");
    case TokenType::Function: case TokenType::Method:
        return QStringLiteral("syntaxFunction");
    case TokenType::Comment: case TokenType::Docstring:
        return QStringLiteral("syntaxComment");
    case TokenType::Bracket: {
        const int slot = nestLevel % 5;
        return QStringLiteral("syntaxBracket%1").arg(slot == 0 ? 5 : slot);
    }
    default:
        return QStringLiteral("syntaxDefault");
    }
}

bool SimpleSyntaxHighlighter::isSemiBold(TokenType type) {
    return type == TokenType::Keyword || type == TokenType::ControlFlow || type == TokenType::Type
        || type == TokenType::Function;
}

QTextCharFormat SimpleSyntaxHighlighter::formatFor(const CodeToken& token) const {
    QTextCharFormat format;
    const QVariant colour = m_colors.value(colorKey(token.type, token.nestLevel));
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
        if (token.start + token.length > text.size())
            break;
        setFormat(int(token.start), int(token.length), formatFor(token));
    }
}

} // namespace tandry
