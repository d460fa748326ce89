#pragma once

#include "store/storage.h"

#include <memory>

namespace tandry {

class Sync;

// The store's hooks into the sync engine, which is made after the store (each calls the other): a synced
// setting and a user look-up go to `engine`; while it does not exist (being made, or torn down) they do
// nothing.
Storage::Hooks engineHooks(const std::unique_ptr<Sync>& engine);

} // namespace tandry
