#include "tasks/todo_lock.h"

#include "sync/async_lock.h"
#include "sync/sync.h"

#include <QHash>

namespace tandry {

std::shared_ptr<AsyncLock> todoListLock(const Sync& sync) {
    // Holders of a lock still unwinding from an ended engine keep it alive; a later engine at the same
    // address must not inherit it, so the entry goes when its engine does.
    static QHash<const Sync*, std::shared_ptr<AsyncLock>> locks;
    auto found = locks.find(&sync);
    if (found != locks.end())
        return *found;
    auto lock = std::make_shared<AsyncLock>();
    locks.insert(&sync, lock);
    QObject::connect(&sync, &QObject::destroyed, [key = &sync] { locks.remove(key); });
    return lock;
}

} // namespace tandry
