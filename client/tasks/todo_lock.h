#pragma once

#include <memory>

namespace tandry {

class AsyncLock;
class Sync;

// The one lock every write of the engine's task list goes through, one at a time in arrival order: the
// screens' changes and the links from sessions started for a task alike. It goes with the engine.
std::shared_ptr<AsyncLock> todoListLock(const Sync& sync);

} // namespace tandry
