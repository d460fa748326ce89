/*
 * Fetches the read-out voices and offers them as a flat, sorted list. load() awaits the reader's
 * availableVoices() and passes the result to setVoices(), which filters, sorts and swaps the rows
 * in one model reset; a failure leaves the old rows and sets the error text instead. Both ends
 * announce themselves through stateChanged.
 */
#include "voice/voice_list_model.h"

#include "voice/voice_mode_manager.h"

#include <QJsonObject>

#include <algorithm>

namespace tandry::voice {

namespace {

// Position in the fixed order: "premade" gives 0 and "generated" 3. An unknown or empty category
// gets 4, one past the end, and so sorts last.
int categoryRank(const QString& category) {
    static const QStringList order{"premade", "cloned", "professional", "generated"};
    const int rank = int(order.indexOf(category));
    return rank < 0 ? int(order.size()) : rank;
}

} // namespace

VoiceListModel::VoiceListModel(VoiceModeManager& reader, QObject* parent)
    : QAbstractListModel(parent)
    , m_reader(reader) {
}

VoiceListModel::~VoiceListModel() {
    *m_alive = false;
}

// A flat list: rows have no children, so a valid parent gives 0.
int VoiceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VoiceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case VoiceIdRole:
        return row.voiceId;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case CategoryRole:
        return row.category;
    case DescriptionRole:
        return row.description;
    }
    return {};
}

QHash<int, QByteArray> VoiceListModel::roleNames() const {
    return {{VoiceIdRole, "voiceId"},
            {NameRole, "name"},
            {CategoryRole, "category"},
            {DescriptionRole, "description"}};
}

void VoiceListModel::setVoices(const QJsonArray& voices) {
    QList<Row> rows;
    for (const QJsonValue& value : voices) {
        const QJsonObject voice = value.toObject();
        const QString id = voice.value("voice_id").toString();
        if (id.isEmpty())
            continue; // a voice without an id cannot be chosen
        const QString name = voice.value("name").toString();
        rows.append({id, name.isEmpty() ? id : name, voice.value("category").toString(),
                     voice.value("description").toString()});
    }
    // Category rank decides first, then the name in the user's locale. Voices equal in both keep
    // the service's order because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int ra = categoryRank(a.category), rb = categoryRank(b.category);
        if (ra != rb)
            return ra < rb;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit stateChanged();
}

void VoiceListModel::load() {
    // One fetch at a time: a call during a running load is dropped.
    if (m_loading)
        return;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    // The lambda captures nothing because its closure is gone once load() returns, while the
    // coroutine may still be suspended. Parameters are copied into the coroutine's frame and so
    // stay valid.
    auto run = [](VoiceListModel* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        QJsonArray voices;
        QString error;
        try {
            voices = co_await self->m_reader.availableVoices();
        } catch (const std::exception& failure) {
            error = QString::fromStdString(failure.what());
        }
        // The model may have been destroyed during the fetch; the shared flag outlives it and must
        // be read before self is touched.
        if (!*alive)
            co_return;
        // Set before any signal, so listeners see the load as finished. setVoices() emits
        // stateChanged itself, which is why just the failure branch emits here.
        self->m_loading = false;
        self->m_error = error;
        if (error.isEmpty())
            self->setVoices(voices);
        else
            emit self->stateChanged();
    };
    run(this, m_alive);
}

QVariantList VoiceListModel::rows() const {
    QVariantList out;
    for (const Row& row : m_rows)
        out.append(QVariantMap{{QStringLiteral("voiceId"), row.voiceId},
                               {QStringLiteral("name"), row.name},
                               {QStringLiteral("category"), row.category},
                               {QStringLiteral("description"), row.description}});
    return out;
}

} // namespace tandry::voice
