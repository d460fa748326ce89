/*
 * Refiles a session in the sorted trees when its activity or times change. placements_ remembers
 * what it was filed under, so the old entries can be found and erased first.
 */
#include "store/session_order.h"

#include <QDateTime>

namespace tandry {

void SessionOrder::place(const Session& session) {
    const QString id = session.id();
    const Placement next{session.active(), session.createdAt(), session.updatedAt()};
    const auto known = placements_.constFind(id);
    if (known != placements_.constEnd()) {
        // An unchanged placement keeps the generation, so lists built from it stay valid.
        if (known.value() == next)
            return;
        // Must run before the insert below overwrites the old times.
        erase(id, known.value());
    }
    placements_.insert(id, next);
    byCreatedAt_[next.active].insert(Key{next.createdAt, id});
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(next.updatedAt), zone_).date();
    byUpdatedAt_[next.active].emplace(Key{next.updatedAt, id}, day);
    ++generation_;
}

void SessionOrder::remove(const QString& id) {
    const auto known = placements_.constFind(id);
    if (known == placements_.constEnd())
        return;
    erase(id, known.value());
    placements_.remove(id);
    ++generation_;
}

// The flag is the array index: false is 0, true is 1.
void SessionOrder::erase(const QString& id, const Placement& placement) {
    byCreatedAt_[placement.active].erase(Key{placement.createdAt, id});
    byUpdatedAt_[placement.active].erase(Key{placement.updatedAt, id});
}

} // namespace tandry
