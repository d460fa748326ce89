/*
 * Stands in for the server and the clock in Rooms tests. The remote keeps versioned entries in
 * memory and checks each write and removal against the version the caller last saw, so conflicts
 * arise without a network. The scheduler holds callbacks until a test fires them by purpose, and
 * the sealer turns a secret into an encrypt and decrypt pair. Tests steer it all by changing the
 * public fields between calls.
 */
#pragma once

#include "connection/scheduler.h"
#include "encryption/encryption.h"
#include "rooms/rooms_remote.h"
#include "rooms/rooms_sync.h"

#include <QCoroTimer>
#include <QHash>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

// The server's store in memory, with versions as the server keeps them (-1 for a missing key), and faults a
// test can switch on.
struct FakeRoomsRemote final : tandry::rooms::RoomsRemote {
    struct Entry {
        QString value;
        qint64 version = 0;
    };
    QHash<QString, Entry> entries;
    QSet<QString> failingReads;  // keys whose reads fail
    QSet<QString> failingWrites; // keys whose writes fail (not a conflict)
    std::function<void(const QString& key)>
        beforeSet; // runs before a write is checked (another device's turn)
    QList<tandry::rooms::InboxReply> inbox;
    int sets = 0;
    int delayMs = 0;                 // every call answers this much later, on the event loop
    QHash<QString, int> readDelayMs; // a read of these keys answers this much later instead

    // The wait comes first, so the failure switch and the entry are read as they stand when it
    // ends, not when the call was made. With no delay the coroutine finishes without suspending.
    QCoro::Task<tandry::rooms::RemoteValue> get(QString key) override {
        // An entry in readDelayMs replaces delayMs even when it is 0, which makes that one key
        // answer at once.
        if (const int wait = readDelayMs.value(key, delayMs))
            co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        if (failingReads.contains(key))
            throw std::runtime_error("Network request failed");
        const auto found = entries.constFind(key);
        if (found == entries.cend())
            co_return tandry::rooms::RemoteValue{};
        co_return tandry::rooms::RemoteValue{found->value, found->version};
    }
    QCoro::Task<qint64> set(QString key, QString value, qint64 version) override {
        if (delayMs)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        if (beforeSet) {
            // Moved out and cleared before it runs, so a hook that itself calls set() does not set
            // itself off again.
            auto hook = std::move(beforeSet); // once
            beforeSet = nullptr;
            hook(key);
        }
        if (failingWrites.contains(key))
            throw std::runtime_error("Network request failed");
        // Looked up only after the hook, which may have changed the entry; that is how a test
        // provokes a conflict.
        const auto found = entries.constFind(key);
        const qint64 current = found == entries.cend() ? -1 : found->version;
        if (current != version)
            throw tandry::rooms::VersionConflict();
        ++sets;
        // A new key starts at version 1: writing with -1 returns 1, a second write with -1 then
        // conflicts, and one with 1 returns 2.
        entries.insert(key, {value, current < 0 ? 1 : current + 1});
        co_return entries.value(key).version;
    }
    QCoro::Task<QList<std::pair<QString, tandry::rooms::RemoteValue>>> list(QString prefix,
                                                                            int limit) override {
        QList<std::pair<QString, tandry::rooms::RemoteValue>> out;
        // QHash has no fixed order, so when more keys match than limit allows, which ones are
        // returned is arbitrary.
        for (auto it = entries.cbegin(); it != entries.cend() && out.size() < limit; ++it)
            if (it.key().startsWith(prefix))
                out.append({it.key(), tandry::rooms::RemoteValue{it->value, it->version}});
        co_return out;
    }
    QCoro::Task<> remove(QString key, qint64 version) override {
        const auto found = entries.constFind(key);
        // Removing a missing key is a conflict too, even with version -1.
        if (found == entries.cend() || found->version != version)
            throw tandry::rooms::VersionConflict();
        entries.remove(key);
        co_return;
    }
    QCoro::Task<QList<tandry::rooms::InboxReply>> replies() override {
        if (delayMs)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        // The inbox is not drained: later calls return the same replies until the test changes it.
        co_return inbox;
    }
};

// Timers that fire only when the test says so.
struct FakeScheduler final : tandry::Scheduler {
    std::map<Handle, std::pair<QString, std::function<void()>>> pending;
    Handle next = 1;
    Handle schedule(const QString& purpose, int, std::function<void()> callback) override {
        pending.emplace(next, std::make_pair(purpose, std::move(callback)));
        return next++;
    }
    void cancel(Handle handle) override { pending.erase(handle); }
    bool fire(const QString& purpose) {
        // Handles grow and the map is ordered by them, so the oldest timer with this purpose
        // fires, and only that one.
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->second.first == purpose) {
                auto callback = std::move(it->second.second);
                // Erased before the call, so the callback can schedule the same purpose again and
                // isPending() then sees only the new timer.
                pending.erase(it);
                callback();
                return true;
            }
        }
        return false;
    }
    bool isPending(const QString& purpose) const {
        for (const auto& [handle, timer] : pending)
            if (timer.first == purpose)
                return true;
        return false;
    }
};

// Seals with the account secret's secretbox, as the program does.
inline tandry::rooms::RoomsSealer accountSealer(const QByteArray& secret = QByteArray(32, '\x07')) {
    // Both lambdas share ownership, so the key object lives as long as either of them.
    std::shared_ptr<tandry::Encryption> encryption = tandry::Encryption::create(secret);
    return {[encryption](const QJsonValue& value) { return encryption->encryptRaw(value); },
            [encryption](QStringView text) {
                return encryption->decryptRaw(text);
            }};
}
