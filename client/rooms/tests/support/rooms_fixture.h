#pragma once

#include "rooms/rooms_storage.h"
#include "store/key_value_store.h"

#include <QTemporaryDir>

#include <memory>

// A Rooms store in a temporary folder on a fake clock whose random letters run through 0-9a-z in turn.
struct RoomsFixture {
    QTemporaryDir folder;
    qint64 now = 1700000000000;
    quint64 letter = 0;
    std::unique_ptr<tandry::KeyValueStore> store = std::make_unique<tandry::KeyValueStore>(folder.path(), "rooms");
    tandry::RoomsStorage rooms{*store, tandry::RoomsClock{[this] { return now; }, [this] { return int(letter++ % 36); }}};

    QJsonObject agentNamed(const QString& name) const {
        for (const QJsonObject& agent : rooms.agents())
            if (agent.value("name").toString() == name)
                return agent;
        return {};
    }
};
