/*
 * Feeds the artifacts list to a view and formats artifact dates. The rows come from the store: its
 * artifactsChanged signal runs reread(), which takes the visible artifacts into m_rows. load()
 * changes no rows itself; it has the sync's runner refresh the list and waits for it. m_loading
 * spans that wait and blocks a second request.
 */
#include "artifacts/artifact_list_model.h"

#include "store/storage.h"
#include "sync/sync.h"

#include <QDateTime>
#include <QLocale>

namespace tandry {

namespace {

// Through the artifacts runner: a list call that fails is tried again until the list comes, and a read the
// runner has under way anyway is shared.
QCoro::Task<> loadList(QPointer<Sync> sync, LifeGuard::Token life, std::function<void()> done) {
    co_await whileAlive(sync->lifetime(), sync->artifactsSync().invalidateAndAwait());
    // done() uses the model, so it must come after the check that the model still lives.
    co_await stayAlive(life);
    done();
}

} // namespace

QString artifactListDate(double updatedAt) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(updatedAt)).date(), QLocale::ShortFormat);
}

// With an English locale and UTC, 0 gives "January 1, 1970, 00:00"; the month name follows the
// locale, the 24-hour time does not.
QString artifactViewDate(double updatedAt) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(updatedAt));
    return QLocale().toString(time.date(), QStringLiteral("MMMM d, yyyy")) + QStringLiteral(", ") +
           time.time().toString(QStringLiteral("hh:mm"));
}

ArtifactListModel::ArtifactListModel(QObject* parent)
    : IncrementalListModel(parent) {
}

ArtifactListModel::~ArtifactListModel() {
    m_life.end();
}

void ArtifactListModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // Without this the former store would go on triggering reread().
    disconnect(m_watch);
    m_sync = engine;
    if (m_sync)
        m_watch = connect(&m_sync->storage(), &Storage::artifactsChanged, this, &ArtifactListModel::reread);
    reread();
    emit syncChanged();
}

void ArtifactListModel::reread() {
    std::vector<QJsonObject> rows =
        m_sync ? m_sync->storage().visibleArtifacts() : std::vector<QJsonObject>{};
    if (followRows(m_rows, std::move(rows),
                   [](const QJsonObject& row) { return row.value("id").toString(); }))
        emit countChanged();
}

void ArtifactListModel::load() {
    if (!m_sync || !m_sync->credentials() || m_loading)
        return;
    m_loading = true;
    emit loadingChanged();
    loadList(m_sync, m_life.token(), [this] {
        m_loading = false;
        emit loadingChanged();
    });
}

int ArtifactListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and the rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ArtifactListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const QJsonObject& row = m_rows[size_t(index.row())];
    switch (role) {
    case IdRole:
        return row.value("id").toString();
    // The fallback is for a title that isn't a string; an empty string is shown as it is.
    // UntitledRole tells the fallback from a real title "Untitled".
    case TitleRole:
        return row.value("title").isString() ? row.value("title").toString() : QStringLiteral("Untitled");
    case UntitledRole:
        return !row.value("title").isString();
    case DateRole:
        return artifactListDate(row.value("updatedAt").toDouble());
    }
    return {};
}

QHash<int, QByteArray> ArtifactListModel::roleNames() const {
    return {{IdRole, "artifactId"}, {TitleRole, "title"}, {UntitledRole, "untitled"}, {DateRole, "date"}};
}

} // namespace tandry
