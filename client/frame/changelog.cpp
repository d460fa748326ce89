/*
 * Reads release notes from JSON and tracks whether the newest version has been seen. The parsed
 * notes go into a Changelog, which compares their latest version with the number kept in the
 * key-value store. That comparison is made once, at construction; afterwards only markAsRead()
 * changes the unread flag.
 */
#include "frame/changelog.h"

#include "store/key_value_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandry::frame {

namespace {

const QString kLastViewedKey = QStringLiteral("changelog-last-viewed-version");

} // namespace

ChangelogData parseChangelog(const QByteArray& json) {
    ChangelogData data;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return data;
    const QJsonObject root = document.object();
    for (const QJsonValue& value : root.value("entries").toArray()) {
        const QJsonObject entry = value.toObject();
        // A value that is not an object turns into an empty one and is dropped here as well. The
        // version must be a JSON number: "3" in quotes is skipped.
        if (!entry.value("version").isDouble())
            continue;
        QStringList changes;
        for (const QJsonValue& change : entry.value("changes").toArray())
            changes << change.toString();
        data.entries << QVariantMap{{"version", entry.value("version").toInt()},
                                    {"date", entry.value("date").toString()},
                                    {"summary", entry.value("summary").toString()},
                                    {"changes", changes}};
    }
    // Taken from its own field, not worked out from the entries, so both must be updated for a
    // release.
    data.latestVersion = root.value("latestVersion").toInt();
    return data;
}

const ChangelogData& bundledChangelog() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A failed read is kept as empty notes.
    static const ChangelogData data = [] {
        QFile file(QStringLiteral(":/tandry/frame/changelog.json"));
        return file.open(QIODevice::ReadOnly) ? parseChangelog(file.readAll()) : ChangelogData{};
    }();
    return data;
}

Changelog::Changelog(KeyValueStore* store, ChangelogData data, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_data(std::move(data)) {
    // A new user is not told about old releases.
    if (lastViewedVersion() == 0 && m_data.latestVersion > 0)
        setLastViewed(m_data.latestVersion);
    // Must follow the step above. With latest version 7, a fresh store now holds 7 and nothing is
    // unread; a stored 5 gives unread.
    m_hasUnread = m_data.latestVersion > lastViewedVersion();
}

int Changelog::lastViewedVersion() const {
    const auto stored = m_store ? m_store->get(kLastViewedKey) : std::nullopt;
    // Text that is not a number also gives 0, the same as nothing stored.
    return stored ? stored->toInt() : 0;
}

void Changelog::setLastViewed(int version) {
    if (m_store)
        m_store->set(kLastViewedKey, QString::number(version));
}

void Changelog::markAsRead() {
    if (m_data.latestVersion <= 0)
        return;
    setLastViewed(m_data.latestVersion);
    if (m_hasUnread) {
        // Cleared before the signal, so that listeners read the new value.
        m_hasUnread = false;
        emit changed();
    }
}

} // namespace tandry::frame
