#pragma once

#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace tandry::testing {

// A client's store for the developer screens (`fixture.storage`), and what it holds of a session.
class DevFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)

public:
    DevFixture();
    ~DevFixture() override;

    QObject* storage() { return m_storage.get(); }
    // How many messages the store holds for the session; -1 when it holds none for it.
    Q_INVOKABLE int storedMessages(const QString& sessionId) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KeyValueStore> m_values;
    std::unique_ptr<Persistence> m_persistence;
    std::unique_ptr<Storage> m_storage;
};

} // namespace tandry::testing
