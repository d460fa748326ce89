#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace tandry::rooms {

// The Rooms thread the conversation screen shows, or empty: its replies raise no desktop notification, and
// the sidebars mark its row.
void setActiveRoomsThread(const QString& threadId);
QString activeRoomsThread();
// Told after every change of the active thread; returns an id for unsubscribeActiveRoomsThread().
int subscribeActiveRoomsThread(std::function<void()> listener);
void unsubscribeActiveRoomsThread(int id);

// The active thread for QML: RoomsActiveThread.threadId.
class ActiveRoomsThread : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString threadId READ threadId NOTIFY threadIdChanged)
public:
    explicit ActiveRoomsThread(QObject* parent = nullptr);
    ~ActiveRoomsThread() override;
    QString threadId() const { return activeRoomsThread(); }

signals:
    void threadIdChanged();

private:
    int m_listener = 0;
};

} // namespace tandry::rooms
