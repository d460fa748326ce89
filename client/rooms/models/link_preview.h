#pragma once

#include "rooms/rooms_client.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QNetworkReply;

namespace tandry::rooms {

// The preview of one link under a message, fetched from the server's /v1/link-preview when the row that shows
// it is made (so only for rows on screen) and kept for the life of the program: a refused preview is kept as
// none; a failed, cut-off or timed-out call is asked again next time.
class LinkPreview : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::RoomsClient* rooms READ rooms WRITE setRooms NOTIFY roomsChanged)
    Q_PROPERTY(QString url MEMBER m_url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)       // it has a title, an image or a description
    Q_PROPERTY(bool answered READ answered NOTIFY changed) // the server said what it knows (or nothing)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString image READ image NOTIFY changed) // http(s) only
    Q_PROPERTY(QString site READ site NOTIFY changed)   // siteName, else the host without "www."
public:
    static constexpr int kTimeoutMs = 9000;

    explicit LinkPreview(QObject* parent = nullptr);
    ~LinkPreview() override;
    RoomsClient* rooms() const { return m_rooms; }
    void setRooms(RoomsClient* client);
    void setUrl(const QString& url);

    bool shown() const;
    bool answered() const { return m_answered; }
    QString title() const { return text("title"); }
    QString description() const { return text("description"); }
    QString image() const;
    QString site() const;

    // The site line for `url` and a preview body (for tests and the view).
    static QString siteOf(const QString& url, const QVariantMap& preview);
    static void clearCache();

signals:
    void roomsChanged();
    void urlChanged();
    void changed();

private:
    QString text(const char* key) const;
    void load();

    QPointer<RoomsClient> m_rooms;
    QString m_url;
    QVariantMap m_preview;
    bool m_answered = false;
    QPointer<QNetworkReply> m_reply;
};

} // namespace tandry::rooms
