/*
 * Gives a test its own rooms store, backed by a key-value store in a temporary folder that goes
 * away with the fixture. A test moves time by changing `now`, which the clock reads again at each
 * call.
 */
#pragma once

#include "rooms/rooms_storage.h"
#include "store/key_value_store.h"

#include <QTemporaryDir>

#include <memory>
#include <random>

// A Rooms store in a temporary folder on a fake clock with seeded, repeatable random letters.
struct RoomsFixture {
    QTemporaryDir folder;
    qint64 now = 1700000000000;
    std::minstd_rand letters{1};
    // Members are built in declaration order and destroyed in reverse, so the folder outlives the
    // store and the store outlives `rooms`, which holds a reference to it.
    std::unique_ptr<tandry::KeyValueStore> store =
        std::make_unique<tandry::KeyValueStore>(folder.path(), "rooms");
    tandry::RoomsStorage rooms{*store, tandry::RoomsClock{[this] { return now; },
                                                          [this] {
                                                              return int(letters() % 36);
                                                          }}};

    QJsonObject agentNamed(const QString& name) const {
        for (const QJsonObject& agent : rooms.agents())
            if (agent.value("name").toString() == name)
                return agent;
        return {};
    }
};
