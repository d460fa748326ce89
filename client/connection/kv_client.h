#pragma once

#include "connection/rest_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tandry {

// The server's per-account key-value store. Values are opaque text (callers store sealed envelopes); every
// write carries the version the writer expects, -1 for "must not exist yet".
struct KvEntry {
    QString key;
    QString value;
    qint64 version = 0;
    bool operator==(const KvEntry&) const = default;
};

struct KvMutation {
    QString key;
    std::optional<QString> value; // nullopt deletes
    qint64 version = -1;
};

struct KvListOptions {
    QString prefix;
    std::optional<int> limit;
};

constexpr int kKvMaxBatch = 100;

QCoro::Task<std::optional<KvEntry>> kvGet(const RestClient& client, AuthCredentials credentials, QString key);
QCoro::Task<QList<KvEntry>> kvList(const RestClient& client, AuthCredentials credentials,
                                   KvListOptions options);
QCoro::Task<QList<KvEntry>> kvGetByPrefix(const RestClient& client, AuthCredentials credentials,
                                          QString prefix, int limit = 100);
QCoro::Task<QList<KvEntry>> kvBulkGet(const RestClient& client, AuthCredentials credentials,
                                      QStringList keys);
// {success: true, results: [{key, version}]} or, after a conflict, {success: false, errors: [{error,
// version}]}.
QCoro::Task<QJsonObject> kvMutate(const RestClient& client, AuthCredentials credentials,
                                  QList<KvMutation> mutations);
// Returns the new version; fails with "Failed to set key "<key>": <error> (current version: <v>)" on a
// conflict.
QCoro::Task<qint64> kvSet(const RestClient& client, AuthCredentials credentials, QString key, QString value,
                          qint64 version = -1);
QCoro::Task<> kvDelete(const RestClient& client, AuthCredentials credentials, QString key, qint64 version);

} // namespace tandry
