#pragma once

#include "connection/life_guard.h"
#include "sync/sync.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

namespace tandry {

// One artifact (/artifacts/<id>): read from the store, its body loaded whenever the store has none (at first,
// and each time the list is read again, which leaves bodies out; the body on screen stays meanwhile), and
// deleted on request.
class ArtifactViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputsChanged)
    Q_PROPERTY(QString artifactId READ artifactId WRITE setArtifactId NOTIFY inputsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY artifactChanged)
    Q_PROPERTY(QString error READ error NOTIFY artifactChanged)
    Q_PROPERTY(QString title READ title NOTIFY artifactChanged)
    Q_PROPERTY(bool untitled READ untitled NOTIFY artifactChanged)
    Q_PROPERTY(QString body READ body NOTIFY artifactChanged)
    Q_PROPERTY(bool hasBody READ hasBody NOTIFY artifactChanged)
    Q_PROPERTY(QString date READ date NOTIFY artifactChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

public:
    explicit ArtifactViewModel(QObject* parent = nullptr);
    ~ArtifactViewModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString artifactId() const { return m_id; }
    void setArtifactId(const QString& id);

    bool loading() const;
    QString error() const { return m_error; }
    QString title() const;
    bool untitled() const;
    QString body() const;
    bool hasBody() const;
    QString date() const;
    bool deleting() const { return m_deleting; }

    // Deletes it on the server, then from the store (deleted()); a failure asks for an alert.
    Q_INVOKABLE void remove();

signals:
    void inputsChanged();
    void artifactChanged();
    void deletingChanged();
    void deleted();
    void alertRequested(const QString& title, const QString& message);

private:
    void reread();
    QCoro::Task<> fetchBody();
    QCoro::Task<> runDelete();

    QPointer<Sync> m_sync;
    QMetaObject::Connection m_watch;
    QString m_id;
    std::optional<QJsonObject> m_artifact;
    // The body on screen: kept while the store's copy has none (the list read again), until it is fetched.
    QJsonValue m_shownBody = QJsonValue(QJsonValue::Undefined);
    QString m_error;
    bool m_fetching = false;
    bool m_fetched = false; // fetched since the store last held a body
    bool m_deleting = false;
    LifeGuard m_life;
};

} // namespace tandry
