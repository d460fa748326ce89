#include "store/key_value_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        // Keep the unreadable file beside the new one instead of overwriting what may still be recovered.
        const QString aside = path_ + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(path_, aside);
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            values_.insert(it.key(), it.value().toString());
    }
}

std::optional<QString> KeyValueStore::get(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return it.value();
}

void KeyValueStore::set(const QString& key, const QString& value) {
    const auto it = values_.constFind(key);
    if (it != values_.constEnd() && it.value() == value)
        return;
    values_.insert(key, value);
    scheduleWrite();
}

void KeyValueStore::remove(const QString& key) {
    if (values_.remove(key))
        scheduleWrite();
}

void KeyValueStore::clearAll() {
    values_.clear();
    scheduleWrite();
}

void KeyValueStore::scheduleWrite() {
    dirty_ = true;
    if (!timer_.isActive())
        timer_.start();
}

bool KeyValueStore::flush() {
    timer_.stop();
    if (!dirty_)
        return true;
    QJsonObject object;
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
        object.insert(it.key(), it.value());
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return false;
    dirty_ = false;
    return true;
}

} // namespace tandry
