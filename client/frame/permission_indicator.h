#pragma once

#include "store/storage.h"

#include <QObject>
#include <QPointer>

namespace tandry::frame {

// True while some online session has at least one pending permission request.
bool anyOnlineSessionWaiting(const StoreState& state);

// Follows the store and reports when that condition changes; the desktop program swaps the window icon.
class PermissionIndicator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit PermissionIndicator(Storage* storage, QObject* parent = nullptr);
    bool active() const { return m_active; }

signals:
    void activeChanged(bool active);

private:
    void update();
    void updateFor(const QString& sessionId);

    QPointer<Storage> m_storage;
    bool m_active = false;
};

} // namespace tandry::frame
