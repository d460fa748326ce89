/*
 * Sets one fixed line height on every block of a text document and sets it again after the text
 * changes. Both setters call apply(), so the document and the height may come in either order.
 * Later changes reach apply() through contentsChanged, one turn of the event loop later.
 */
#include "fixedlineheight.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tandry {

void FixedLineHeight::setTextDocument(QQuickTextDocument* document) {
    if (document == m_textDocument)
        return;
    if (m_textDocument && m_textDocument->textDocument())
        disconnect(m_textDocument->textDocument(), nullptr, this, nullptr);
    m_textDocument = document;
    if (QTextDocument* doc = document ? document->textDocument() : nullptr) {
        // New text comes with default block formats; set them again once the change is over.
        connect(doc, &QTextDocument::contentsChanged, this, [this] {
            // mergeBlockFormat() in apply() emits contentsChanged too; without this check each run
            // would queue another.
            if (!m_applying)
                QMetaObject::invokeMethod(this, &FixedLineHeight::apply, Qt::QueuedConnection);
        });
    }
    apply();
    Q_EMIT textDocumentChanged();
}

void FixedLineHeight::setLineHeight(qreal height) {
    if (qFuzzyCompare(height, m_lineHeight))
        return;
    m_lineHeight = height;
    apply();
    Q_EMIT lineHeightChanged();
}

void FixedLineHeight::apply() {
    QTextDocument* doc = m_textDocument ? m_textDocument->textDocument() : nullptr;
    if (!doc || m_lineHeight <= 0)
        return;
    bool done = true;
    // Stops at the first block with another format. When none differs, the document is left
    // untouched, so no further change is signalled.
    for (QTextBlock b = doc->begin(); b.isValid() && done; b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        done = f.lineHeightType() == QTextBlockFormat::FixedHeight &&
               qFuzzyCompare(f.lineHeight(), m_lineHeight);
    }
    if (done)
        return;
    m_applying = true;
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
    m_applying = false;
}

} // namespace tandry
