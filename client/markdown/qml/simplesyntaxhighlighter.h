#pragma once

#include "markdown/code_tokens.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QVariantMap>

namespace tandry {

// Colours a TextEdit's code with the code tokenizer's tokens:
//   SimpleSyntaxHighlighter { textDocument: edit.textDocument; language: "ts"; colors: {...} }
// `colors` maps "syntaxKeyword", "syntaxString", ... "syntaxBracket1".."syntaxBracket5", "syntaxDefault" to
// colours. The tokens are computed once per text (bracket levels run over the whole code), then handed out
// line by line; a piece of a longer text has only its own lines tokenized.
class SimpleSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QVariantMap colors READ colors WRITE setColors NOTIFY colorsChanged)
    // For a document that holds one piece of a longer text: the whole text (tokens, bracket levels and
    // comments run over it) and the line of it that the document's first line is.
    Q_PROPERTY(QString wholeText READ wholeText WRITE setWholeText NOTIFY wholeTextChanged)
    Q_PROPERTY(int firstLine READ firstLine WRITE setFirstLine NOTIFY firstLineChanged)
    // Or, for a piece whose whole text is not at hand: the brackets the text before it leaves open.
    Q_PROPERTY(QString openBrackets READ openBrackets WRITE setOpenBrackets NOTIFY openBracketsChanged)

public:
    explicit SimpleSyntaxHighlighter(QObject* parent = nullptr);

    QQuickTextDocument* textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument* document);
    QString language() const { return m_language; }
    void setLanguage(const QString& language);
    QVariantMap colors() const { return m_colors; }
    void setColors(const QVariantMap& colors);
    QString wholeText() const { return m_wholeText; }
    void setWholeText(const QString& text);
    int firstLine() const { return m_firstLine; }
    void setFirstLine(int line);
    QString openBrackets() const { return m_openBrackets; }
    void setOpenBrackets(const QString& open);

    // Colours a document directly (what setting textDocument does with a TextEdit's document).
    void attach(QTextDocument* document);

    // The theme colour key of a token ("syntaxKeyword", "syntaxBracket2", ...).
    static QString colorKey(markdown::TokenType type, int nestLevel);
    // Whether a token kind is drawn semi-bold.
    static bool isSemiBold(markdown::TokenType type);

Q_SIGNALS:
    void textDocumentChanged();
    void languageChanged();
    void colorsChanged();
    void wholeTextChanged();
    void firstLineChanged();
    void openBracketsChanged();

protected:
    void highlightBlock(const QString& text) override;

private:
    // Tokenizes the document's text when it differs from the last; returns whether it did.
    bool retokenize(QTextDocument* document);
    QTextCharFormat formatFor(const markdown::CodeToken& token) const;

    QPointer<QQuickTextDocument> m_textDocument;
    QString m_language;
    QVariantMap m_colors;
    QList<markdown::CodeLine> m_lines;
    QString m_tokenizedText;
    int m_tokenizedFirst = 0;
    int m_tokenizedLines = 0;
    QString m_wholeText;
    int m_firstLine = 0;
    QString m_openBrackets;
    QString m_tokenizedOpen;
};

} // namespace tandry
