#pragma once

#include "connection/life_guard.h"
#include "sync/sync.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

namespace tandry {

// The creator (no id) and the editor of an artifact. What the user types is kept as a draft until it is
// saved, so a failed save, a version conflict, a closed screen or a sign-out never loses it. An edit is
// saved on top of the artifact as the editor opened it: when another device saved it since, the save fails
// and the other device's version stays, while what was typed stays in the fields.
class ArtifactEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputsChanged)
    Q_PROPERTY(QString artifactId READ artifactId WRITE setArtifactId NOTIFY inputsChanged)
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY textChanged)
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY textChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool notFound READ notFound NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY textChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    // The header's title while there is no artifact to edit: the error when it is not found, the loading
    // text while its body loads; empty otherwise (the screen's own title).
    Q_PROPERTY(QString stateTitle READ stateTitle NOTIFY stateChanged)

public:
    explicit ArtifactEditorModel(QObject* parent = nullptr);
    ~ArtifactEditorModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString artifactId() const { return m_id; }
    void setArtifactId(const QString& id);
    QString titleText() const { return m_title; }
    void setTitleText(const QString& text);
    QString bodyText() const { return m_body; }
    void setBodyText(const QString& text);

    bool loading() const { return m_loading; }
    bool notFound() const { return m_notFound; }
    bool saving() const { return m_saving; }
    bool changed() const;
    bool canSave() const;
    QString stateTitle() const;

    Q_INVOKABLE void save();

signals:
    void inputsChanged();
    void textChanged();
    void stateChanged();
    void created(const QString& id); // the creator's save: show the new artifact
    void saved();                    // the editor's save: go back
    void alertRequested(const QString& title, const QString& message);

private:
    void open();
    QCoro::Task<> loadBody();
    QCoro::Task<> runSave();
    void fill(const QJsonObject& artifact);
    void keepDraft();
    QString account() const;
    QString draftKey() const;

    QPointer<Sync> m_sync;
    QString m_id;
    QString m_title;
    QString m_body;
    QJsonValue m_baseTitle; // what the fields started from (null: none)
    QJsonValue m_baseBody;
    std::optional<QJsonObject> m_base; // the artifact the edit is based on (with its body and versions)
    bool m_loading = false;
    bool m_notFound = false;
    bool m_saving = false;
    bool m_opened = false;
    LifeGuard m_life;
};

} // namespace tandry
