/*
 * Reads and writes versioned text entries over the REST client, with coroutines that turn a JSON
 * answer into entries or an error. The read functions pass their JSON through a shared parser that
 * drops malformed entries, while the single-key writes wrap one mutation and hand it to the batch
 * call, which returns the raw result object. A version conflict leaves the batch call as data and
 * becomes a ClientError only in the single-key writes. Nothing is kept between calls, so the
 * caller carries the version from one write to the next.
 */
#include "connection/kv_client.h"

#include "connection/tandry_error.h"

namespace tandry {
namespace {

// Gives nullopt unless the value is a string and the version a number; JSON that is not an object
// reads as an empty one and fails the same check. The fallback key stands in when the answer
// carries no key of its own.
std::optional<KvEntry> toEntry(const QJsonValue& value, const QString& fallbackKey = {}) {
    const QJsonObject object = value.toObject();
    const QJsonValue key = object.value(QLatin1String("key"));
    const QJsonValue text = object.value(QLatin1String("value"));
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!text.isString() || !version.isDouble())
        return std::nullopt;
    return KvEntry{key.isString() ? key.toString() : fallbackKey, text.toString(),
                   qint64(version.toDouble())};
}

// An item that does not parse is skipped, so the list can be shorter than the one received; JSON
// that is not an array gives an empty list.
QList<KvEntry> toEntries(const QJsonValue& list) {
    QList<KvEntry> entries;
    for (const QJsonValue& item : list.toArray())
        if (const auto entry = toEntry(item))
            entries.append(*entry);
    return entries;
}

QString conflictMessage(const QString& action, const QString& key, const QJsonObject& result) {
    // Only the first error is reported. Without an errors array each lookup yields Undefined,
    // which ends as an empty error text and the version "undefined".
    const QJsonObject first = result.value(QLatin1String("errors")).toArray().first().toObject();
    const QJsonValue version = first.value(QLatin1String("version"));
    // One arg() call fills all four places in a single pass, so a key such as "a%3" is not
    // expanded again.
    return QStringLiteral("Failed to %1 key \"%2\": %3 (current version: %4)")
        .arg(action, key, first.value(QLatin1String("error")).toString(),
             version.isDouble() ? QString::number(qint64(version.toDouble())) : QStringLiteral("undefined"));
}

} // namespace

QCoro::Task<std::optional<KvEntry>> kvGet(const RestClient& client, AuthCredentials credentials,
                                          QString key) {
    // Naming 404 makes a missing key an ordinary answer; unnamed, it would count as a failure and
    // go through the retry.
    const RestAnswer answer = co_await client.call(
        credentials, "GET", QStringLiteral("/v1/kv/") + pathSegment(key), std::nullopt, 404);
    if (answer.status == 404)
        co_return std::nullopt;
    // A successful answer that does not parse as an entry also gives nullopt, the same as a
    // missing key.
    co_return toEntry(answer.json, key);
}

QCoro::Task<QList<KvEntry>> kvList(const RestClient& client, AuthCredentials credentials,
                                   KvListOptions options) {
    QList<QPair<QString, QString>> query;
    if (!options.prefix.isEmpty())
        query.append({QStringLiteral("prefix"), options.prefix});
    if (options.limit)
        query.append({QStringLiteral("limit"), QString::number(*options.limit)});
    const RestAnswer answer =
        co_await client.call(credentials, "GET", withQuery(QStringLiteral("/v1/kv"), query));
    co_return toEntries(answer.json.toObject().value(QLatin1String("items")));
}

QCoro::Task<QList<KvEntry>> kvGetByPrefix(const RestClient& client, AuthCredentials credentials,
                                          QString prefix, int limit) {
    const KvListOptions options{prefix, limit};
    co_return co_await kvList(client, credentials, options);
}

QCoro::Task<QList<KvEntry>> kvBulkGet(const RestClient& client, AuthCredentials credentials,
                                      QStringList keys) {
    if (keys.isEmpty())
        co_return {};
    // Checked before anything is sent: 100 keys pass, 101 throw.
    if (keys.size() > kKvMaxBatch)
        throw ClientError(QStringLiteral("Cannot bulk get more than 100 keys at once"));
    const QJsonObject body{{QStringLiteral("keys"), QJsonArray::fromStringList(keys)}};
    const RestAnswer answer = co_await client.call(credentials, "POST", QStringLiteral("/v1/kv/bulk"), body);
    co_return toEntries(answer.json.toObject().value(QLatin1String("values")));
}

QCoro::Task<QJsonObject> kvMutate(const RestClient& client, AuthCredentials credentials,
                                  QList<KvMutation> mutations) {
    // An empty batch succeeds without a request, with the same shape a caller reads from a real
    // success.
    if (mutations.isEmpty())
        co_return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("results"), QJsonArray()}};
    if (mutations.size() > kKvMaxBatch)
        throw ClientError(QStringLiteral("Cannot mutate more than 100 keys at once"));
    QJsonArray list;
    // A deletion travels as a JSON null, which keeps it apart from storing an empty string. The
    // version becomes a double, exact up to 2^53.
    for (const KvMutation& mutation : mutations)
        list.append(QJsonObject{
            {QStringLiteral("key"), mutation.key},
            {QStringLiteral("value"), mutation.value ? QJsonValue(*mutation.value) : QJsonValue()},
            {QStringLiteral("version"), double(mutation.version)}});
    const QJsonObject body{{QStringLiteral("mutations"), list}};
    // 409 is named so that a conflict returns its body at once; repeating the same stale versions
    // would not resolve it.
    const RestAnswer answer = co_await client.call(credentials, "POST", QStringLiteral("/v1/kv"), body, 409);
    co_return answer.json.toObject();
}

QCoro::Task<qint64> kvSet(const RestClient& client, AuthCredentials credentials, QString key, QString value,
                          qint64 version) {
    const QList<KvMutation> mutations{{key, value, version}};
    const QJsonObject result = co_await kvMutate(client, credentials, mutations);
    if (result.value(QLatin1String("success")).toBool() != true)
        throw ClientError(conflictMessage(QStringLiteral("set"), key, result));
    // One mutation was sent, so its new version is read from the first result.
    co_return qint64(result.value(QLatin1String("results"))
                         .toArray()
                         .first()
                         .toObject()
                         .value(QLatin1String("version"))
                         .toDouble());
}

QCoro::Task<> kvDelete(const RestClient& client, AuthCredentials credentials, QString key, qint64 version) {
    const QList<KvMutation> mutations{{key, std::nullopt, version}};
    const QJsonObject result = co_await kvMutate(client, credentials, mutations);
    if (result.value(QLatin1String("success")).toBool() != true)
        throw ClientError(conflictMessage(QStringLiteral("delete"), key, result));
}

} // namespace tandry
