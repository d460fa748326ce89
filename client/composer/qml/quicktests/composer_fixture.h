#pragma once

#include "standin_screen_fixture.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <memory>

namespace tandry::testing {

// The application root as the composer sees it (`client.sync`), signed in to the stand-in with a session on a
// machine whose folder holds a few files, and a second session on the same machine that reports the agent's
// slash commands (the first reports none and borrows them).
class ComposerFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)

public:
    ComposerFixture();
    ~ComposerFixture() override;

    // The user records the companion received for the session, oldest first.
    Q_INVOKABLE QVariantList received(const QString& sessionId);
    // A picture file of the given size (solid colour), as a file URL.
    Q_INVOKABLE QUrl makeImage(int width, int height, const QString& colour);
    // A file of `size` bytes, as a file URL.
    Q_INVOKABLE QUrl makeFile(const QString& name, int size);

private:
    QTemporaryDir m_files;
    QString m_sessionId;
};

} // namespace tandry::testing
