/*
 * Fills the test account with artifacts before the QML tests use it. The constructor creates them
 * one at a time, waits for each id, and sets m_ready last; the two later calls go straight to the
 * sync engine, past whatever editor is on screen.
 */
#include "artifacts_fixture.h"

#include "sync/sync.h"

namespace tandry::testing {

namespace {
// A null title or body leaves that field as ArtifactContent starts it.
ArtifactContent content(const char* title, const char* body, bool draft = false) {
    ArtifactContent made;
    if (title)
        made.title = QString::fromUtf8(title);
    if (body)
        made.body = QString::fromUtf8(body);
    if (draft)
        made.draft = true;
    return made;
}
} // namespace

ArtifactsFixture::ArtifactsFixture() {
    // Returning here leaves the ids empty and m_ready unset.
    if (!m_client || !m_client->restoreConnected())
        return;
    Sync& sync = *m_client->sync;
    m_titleOnlyId = await(sync.createArtifact(content("Ideas for the offsite", nullptr)));
    await(sync.createArtifact(content("Hidden draft", "not listed", true)));
    m_untitledId = await(sync.createArtifact(content(nullptr, "Scratch notes")));
    m_sharedId = await(sync.createArtifact(content("Meeting notes", "Agenda")));
    m_noteId = await(sync.createArtifact(content(
        "Release checklist", "## Before\n\n- Tag the build\n- Write the **notes**\n\n`make release`")));
    m_ready = true;
}

void ArtifactsFixture::saveElsewhere(const QString& body) {
    // The title repeats the constructor's, so only the body differs.
    ArtifactContent saved = content("Meeting notes", nullptr);
    saved.body = body;
    await(m_client->sync->updateArtifact(m_sharedId, saved));
}

QString ArtifactsFixture::serverBody() {
    const auto artifact = await(m_client->sync->fetchArtifactWithBody(m_sharedId));
    return artifact ? artifact->value("body").toString() : QString();
}

} // namespace tandry::testing
