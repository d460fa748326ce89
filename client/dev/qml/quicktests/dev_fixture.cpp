/*
 * Builds a standalone store in a temporary directory, each layer on the one before it, and counts
 * a session's messages.
 */
#include "dev_fixture.h"

namespace tandry::testing {

DevFixture::DevFixture() {
    m_values = std::make_unique<KeyValueStore>(m_dir.path(), QStringLiteral("default"));
    m_persistence = std::make_unique<Persistence>(*m_values);
    Storage::Hooks hooks;
    hooks.standalone = true;
    m_storage = std::make_unique<Storage>(*m_persistence, hooks);
}

DevFixture::~DevFixture() = default;

int DevFixture::storedMessages(const QString& sessionId) const {
    // A session that is held but empty gives 0, not -1.
    const SessionMessages* messages = m_storage->sessionMessages(sessionId);
    return messages ? int(messages->messages.size()) : -1;
}

} // namespace tandry::testing
