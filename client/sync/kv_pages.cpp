#include "sync/kv_pages.h"

#include <QSet>
#include <algorithm>

namespace tandry {

namespace {

// Deep enough for any real id; a deeper full page is taken as it is rather than split for ever.
constexpr int kMaxSplitDepth = 8;

QCoro::Task<> collect(const RestClient& client, AuthCredentials credentials, QString prefix, int pageSize,
                      int depth, QList<KvEntry>& into, QSet<QString>& seen) {
    // Temporaries stay out of co_await expressions: gcc 12 destroys them twice.
    const KvListOptions options{prefix, pageSize};
    const QList<KvEntry> page = co_await kvList(client, credentials, options);
    for (const KvEntry& entry : page) {
        if (!seen.contains(entry.key)) {
            seen.insert(entry.key);
            into.append(entry);
        }
    }
    if (page.size() < pageSize || depth >= kMaxSplitDepth)
        co_return;
    QString next = QStringLiteral("0123456789abcdefABCDEF-");
    for (const KvEntry& entry : page) {
        if (entry.key.size() > prefix.size() && !next.contains(entry.key.at(prefix.size())))
            next.append(entry.key.at(prefix.size()));
    }
    for (const QChar c : std::as_const(next)) {
        const QString narrower = prefix + c;
        co_await collect(client, credentials, narrower, pageSize, depth + 1, into, seen);
    }
}

} // namespace

QCoro::Task<QList<KvEntry>> kvListAll(const RestClient& client, AuthCredentials credentials, QString prefix,
                                      int pageSize) {
    QList<KvEntry> entries;
    QSet<QString> seen;
    co_await collect(client, credentials, prefix, pageSize, 0, entries, seen);
    // The order the server lists in: by key.
    std::sort(entries.begin(), entries.end(),
              [](const KvEntry& a, const KvEntry& b) { return a.key < b.key; });
    co_return entries;
}

} // namespace tandry
