#pragma once

#include "connection/life_guard.h"
#include "store/incremental_list_model.h"
#include "sync/sync.h"

#include <QJsonObject>
#include <QPointer>
#include <vector>

namespace tandry {

// The artifacts list (/artifacts): the store's artifacts that are not drafts, newest change first, kept in
// step with the store (realtime updates included). Opening it, signed in, loads the list, loading until it
// has come.
class ArtifactListModel : public IncrementalListModel {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY syncChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, UntitledRole, DateRole };

    explicit ArtifactListModel(QObject* parent = nullptr);
    ~ArtifactListModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    bool loading() const { return m_loading; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void load();

signals:
    void syncChanged();
    void loadingChanged();
    void countChanged();

private:
    void reread();

    QPointer<Sync> m_sync;
    QMetaObject::Connection m_watch;
    std::vector<QJsonObject> m_rows;
    bool m_loading = false;
    LifeGuard m_life;
};

// The list's date of an artifact change: the locale's short date.
QString artifactListDate(double updatedAt);
// The viewer's: numeric year, long month, numeric day, two-digit hour and minute.
QString artifactViewDate(double updatedAt);

} // namespace tandry
