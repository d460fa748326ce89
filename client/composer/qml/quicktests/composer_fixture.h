#pragma once

#include "sync_harness.h"

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <memory>

namespace tandry::testing {

// The application root as the composer sees it (`client.sync`), signed in to the stand-in with a session on a
// machine whose folder holds a few files, and a second session on the same machine that reports the agent's
// slash commands (the first reports none and borrows them).
class ComposerFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    ComposerFixture();
    ~ComposerFixture() override;

    QObject* sync() const;
    bool available() const { return m_ready; }

    // The user records the companion received for the session, oldest first.
    Q_INVOKABLE QVariantList received(const QString& sessionId);
    // A picture file of the given size (solid colour), as a file URL.
    Q_INVOKABLE QUrl makeImage(int width, int height, const QString& colour);
    // A file of `size` bytes, as a file URL.
    Q_INVOKABLE QUrl makeFile(const QString& name, int size);

private:
    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_client;
    QTemporaryDir m_files;
    QString m_sessionId;
    bool m_ready = false;
};

} // namespace tandry::testing
