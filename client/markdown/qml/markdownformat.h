#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace tandry {

// Turns a block's spans into the rich text of one TextEdit (one block, never a whole message):
//   MarkdownFormat.html(spans, {link: Theme.colors.textLink, underline: false, codeBackground: ..., mono:
//   ...})
class MarkdownFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Where video thumbnails and players come from: YouTube's image and embed hosts unless set (to a test's
    // loopback peer).
    Q_PROPERTY(QString thumbnailOrigin MEMBER m_thumbnailOrigin)
    Q_PROPERTY(QString embedOrigin MEMBER m_embedOrigin)
    // Whether a pressed video player shows the player page in the program (else it opens the watch page in
    // the system browser).
    Q_PROPERTY(bool embeddedPlayers READ embeddedPlayers CONSTANT)

public:
    using QObject::QObject;

    // style: link (colour), underline (bool), codeBackground (colour), mono (font family), plainStyles (bool:
    // bold and italic spans drawn without their styles).
    Q_INVOKABLE QString html(const QVariantList& spans, const QVariantMap& style) const;
    // The plain text of spans.
    Q_INVOKABLE QString plain(const QVariantList& spans) const;
    // A video's thumbnail image, its player page and its watch page.
    Q_INVOKABLE QString youTubeThumbnail(const QString& id) const;
    Q_INVOKABLE QString youTubeEmbedUrl(const QString& id) const;
    Q_INVOKABLE QString youTubeWatchUrl(const QString& id) const;
    bool embeddedPlayers() const;
    // Whether an image address may be loaded: "data:", "http://" or "https://".
    Q_INVOKABLE bool isLoadableImage(const QString& src) const;
    // What an Image item loads for such an address: web addresses through the capped remote image provider
    // (limited size, images only, stopped when the item goes).
    Q_INVOKABLE QString imageSource(const QString& src) const;

private:
    QString m_thumbnailOrigin;
    QString m_embedOrigin;
};

// Writes spans as rich text with the characters that mean something in HTML escaped.
QString spansHtml(const QVariantList& spans, const QColor& link, bool underline, const QColor& codeBackground,
                  const QString& monoFamily);

} // namespace tandry
