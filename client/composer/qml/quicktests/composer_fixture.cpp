/*
 * With a client, the constructor posts two sessions to the control interface, restores the
 * connection and waits for the store to hold both; available() tells QML whether that worked. The
 * picture and file helpers write into a temporary directory that goes away with the fixture, and
 * their URLs with it.
 */
#include "composer_fixture.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>

namespace tandry::testing {

ComposerFixture::ComposerFixture() {
    if (!m_client)
        return;
    const QJsonObject files{
        {"README.md", "# Tokens\n"},
        {"src/components/Button.tsx", "export {}\n"},
        {"src/components/Input.tsx", "export {}\n"},
        {"src/main.ts", "run()\n"},
        {"docs/guide.md", "Guide\n"},
    };
    const QJsonObject seeded =
        m_client->control("POST", "/sessions", QJsonObject{{"files", files}}).toObject();
    m_sessionId = seeded.value("id").toString();
    const QJsonArray commands{"compact", "help", "model", "review", "deploy-preview", "debug"};
    m_client->control("POST", "/sessions",
                      QJsonObject{{"metadata", QJsonObject{{"slashCommands", commands}}},
                                  {"files", QJsonObject{{"a.txt", "x\n"}}}});
    // The checks stop at the first failure: an empty id skips both the connection and the wait of
    // up to 20 seconds for exactly two sessions.
    m_ready = !m_sessionId.isEmpty() && m_client->restoreConnected() &&
              QTest::qWaitFor([this] { return m_client->storage->allSessions().size() == 2; }, 20000);
}

ComposerFixture::~ComposerFixture() = default;

QVariantList ComposerFixture::received(const QString& sessionId) {
    QVariantList records;
    for (const QJsonValue& entry : companionSession(sessionId).value("received").toArray())
        records.append(entry.toObject().value("record").toObject().toVariantMap());
    return records;
}

QUrl ComposerFixture::makeImage(int width, int height, const QString& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(colour));
    // The name holds the size but not the colour, so a second 40x30 picture overwrites the first.
    const QString path = m_files.filePath(QStringLiteral("picture-%1x%2.png").arg(width).arg(height));
    image.save(path);
    return QUrl::fromLocalFile(path);
}

QUrl ComposerFixture::makeFile(const QString& name, int size) {
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // At most 64 letters are written and resize() sets the length: size 10 gives ten letters,
        // size 1000 gives 64 letters and 936 zero bytes.
        file.write(QByteArray(qMin(size, 64), 'a'));
        file.resize(size);
    }
    return QUrl::fromLocalFile(path);
}

} // namespace tandry::testing
