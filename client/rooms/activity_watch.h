#pragma once

#include "rooms/activity_poller.h"

#include <QString>

#include <functional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// Owns the live activity polling of the open thread: it polls only while a thread is open, its screen has
// focus, the app is active and the user is signed in; it restarts when the thread's agents change, and stops
// (clearing the activity) as soon as any of these ends.
class ActivityWatch {
public:
    // `poller` gives the current poller (the live service makes a new one after a sign-out).
    ActivityWatch(RoomsStorage& storage, std::function<ActivityPoller&()> poller);
    ~ActivityWatch();
    ActivityWatch(const ActivityWatch&) = delete;
    ActivityWatch& operator=(const ActivityWatch&) = delete;

    void setOpenThread(const QString& threadId); // empty: none
    void setFocused(bool focused);
    void setAppActive(bool active);
    void setSignedIn(bool signedIn);
    bool isPolling() const { return m_polling; }
    const QString& openThread() const { return m_threadId; }

    // The thread's agents as the poller asks for them: a channel's members that exist (in member order,
    // conversation id channel id + ":" + agent id), or the agent of a direct thread (its own id).
    static QList<ActivityPoller::Target> targetsFor(const RoomsStorage& storage, const QString& threadId);

private:
    void update();

    RoomsStorage& m_storage;
    std::function<ActivityPoller&()> m_poller;
    QString m_threadId;
    bool m_focused = false;
    bool m_active = true;
    bool m_signedIn = false;
    bool m_polling = false;
    QList<ActivityPoller::Target> m_targets;
    QList<int> m_subscriptions;
};

} // namespace rooms
} // namespace tandry
