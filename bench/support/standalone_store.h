#pragma once

#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QTemporaryDir>

namespace bench {

// A fresh store of its own in a temporary folder, with no sync engine behind it.
struct StandaloneStore {
    QTemporaryDir dir;
    tandry::KeyValueStore kv{dir.path(), "default"};
    tandry::Persistence persistence{kv};
    tandry::Storage storage{persistence, [] {
                                tandry::Storage::Hooks hooks;
                                hooks.standalone = true;
                                return hooks;
                            }()};
};

} // namespace bench
