#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

namespace tandry {

// Gives every line of a TextEdit the same height, as Text's lineHeight does (TextEdit has none):
//   FixedLineHeight { textDocument: edit.textDocument; lineHeight: 24 }
class FixedLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)

public:
    using QObject::QObject;

    QQuickTextDocument* textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument* document);
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal height);

Q_SIGNALS:
    void textDocumentChanged();
    void lineHeightChanged();

private:
    void apply();

    QPointer<QQuickTextDocument> m_textDocument;
    qreal m_lineHeight = 0;
    bool m_applying = false;
};

} // namespace tandry
