#pragma once

#include "store/session.h"

#include <QDate>
#include <QHash>
#include <QTimeZone>

#include <map>
#include <set>

namespace tandry {

// The session lists' orders (by creation and by last update, newest first, ties by id), kept as sessions
// come, change and go, so that one session's change costs a few tree operations instead of a sort of every
// session.
class SessionOrder {
public:
    struct Key {
        double time = 0;
        QString id;
        bool operator<(const Key& other) const {
            return time != other.time ? time > other.time : id < other.id;
        }
    };

    explicit SessionOrder(QTimeZone zone)
        : zone_(std::move(zone)) {}

    // Places the session by its current fields.
    void place(const Session& session);
    void remove(const QString& id);

    const std::set<Key>& byCreatedAt(bool active) const { return byCreatedAt_[active]; }
    // Each with the calendar day of its update in the store's zone.
    const std::map<Key, QDate>& byUpdatedAt(bool active) const { return byUpdatedAt_[active]; }
    // Grows whenever an order changes, so that lists built from it know when they are stale.
    quint64 generation() const { return generation_; }

private:
    struct Placement {
        bool active = false;
        double createdAt = 0;
        double updatedAt = 0;
        bool operator==(const Placement&) const = default;
    };
    void erase(const QString& id, const Placement& placement);

    QTimeZone zone_;
    std::set<Key> byCreatedAt_[2];
    std::map<Key, QDate> byUpdatedAt_[2];
    QHash<QString, Placement> placements_;
    quint64 generation_ = 0;
};

} // namespace tandry
