/*
 * Holds text values in a hash and rewrites the whole file from it when a single-shot timer fires,
 * the application quits or the store is destroyed. Changes mark the store dirty and give the key a
 * new generation. A deferred maker waits beside the key's held value until settle() runs it, and
 * flush() settles them all before it writes.
 */
#include "store/key_value_store.h"

#include "keyvalue/key_value_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>

namespace tandry {

KeyValueStore::KeyValueStore(const QString& folder, const QString& instance, QObject* parent)
    : QObject(parent)
    , path_(QDir(folder).filePath(instance + QStringLiteral(".json"))) {
    timer_.setSingleShot(true);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] { flush(); });
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flush(); });
    load();
}

KeyValueStore::~KeyValueStore() {
    flush();
}

void KeyValueStore::load() {
    // An unreadable file is set aside, not overwritten by the next write.
    const QJsonObject object = KeyValueDocument(path_).read();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            values_.insert(it.key(), it.value().toString());
    }
}

std::optional<QString> KeyValueStore::get(const QString& key) const {
    settle(key);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return it.value();
}

void KeyValueStore::settle(const QString& key) const {
    const auto it = deferred_.constFind(key);
    if (it == deferred_.constEnd())
        return;
    // The maker is copied and its entry erased before the call, so a maker that reads its own key
    // gets the held value and does not recurse.
    const std::function<QString()> make = it.value();
    deferred_.erase(it);
    values_.insert(key, make());
}

void KeyValueStore::changed(const QString& key) {
    generations_.insert(key, nextGeneration_++);
    scheduleWrite();
}

void KeyValueStore::set(const QString& key, const QString& value) {
    const bool wasDeferred = deferred_.remove(key);
    const auto it = values_.constFind(key);
    // With a maker pending the held text may be stale, so even an equal value counts as a change.
    if (!wasDeferred && it != values_.constEnd() && it.value() == value)
        return;
    values_.insert(key, value);
    changed(key);
}

void KeyValueStore::setDeferred(const QString& key, std::function<QString()> make) {
    // The placeholder makes keys() and remove() see the key before its maker has run.
    if (!values_.contains(key))
        values_.insert(key, QString());
    deferred_.insert(key, std::move(make));
    changed(key);
}

void KeyValueStore::remove(const QString& key) {
    deferred_.remove(key);
    if (values_.remove(key))
        changed(key);
}

bool KeyValueStore::removeSetAsideCopies() {
    return KeyValueDocument(path_).removeAsideCopies();
}

void KeyValueStore::clearAll() {
    deferred_.clear();
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
        generations_.insert(it.key(), nextGeneration_++);
    values_.clear();
    scheduleWrite();
}

void KeyValueStore::scheduleWrite() {
    dirty_ = true;
    // A running timer is not restarted, so steady changes cannot postpone the write.
    if (!timer_.isActive())
        timer_.start();
}

bool KeyValueStore::flush() {
    timer_.stop();
    if (!dirty_)
        return true;
    // keys() returns a copy, which is needed because settle() erases from deferred_ during the
    // loop.
    for (const QString& key : deferred_.keys())
        settle(key);
    QJsonObject object;
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
        object.insert(it.key(), it.value());
    if (!KeyValueDocument(path_).write(object))
        return false;
    dirty_ = false;
    return true;
}

} // namespace tandry
