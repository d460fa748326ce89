#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace tandry {
class KeyValueStore;
}

namespace tandry::frame {

struct ChangelogData {
    QVariantList entries; // {version, date, summary, changes}, newest first
    int latestVersion = 0;
};

// Parses the bundled release notes; anything unreadable gives no entries and version 0.
ChangelogData parseChangelog(const QByteArray& json);
// The notes compiled into the program, read once.
const ChangelogData& bundledChangelog();

// The release notes and whether this device has seen the newest. The last seen version lives under
// "changelog-last-viewed-version" in the local key-value store; a fresh device starts as having seen them
// all.
class Changelog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)
    Q_PROPERTY(int latestVersion READ latestVersion CONSTANT)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY changed)
public:
    explicit Changelog(KeyValueStore* store, ChangelogData data = bundledChangelog(),
                       QObject* parent = nullptr);

    QVariantList entries() const { return m_data.entries; }
    int latestVersion() const { return m_data.latestVersion; }
    bool hasUnread() const { return m_hasUnread; }
    int lastViewedVersion() const;

    Q_INVOKABLE void markAsRead();

signals:
    void changed();

private:
    void setLastViewed(int version);

    KeyValueStore* m_store;
    ChangelogData m_data;
    bool m_hasUnread = false;
};

} // namespace tandry::frame
