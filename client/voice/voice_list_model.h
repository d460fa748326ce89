#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace tandry::voice {

class VoiceModeManager;

// The read-out service's voices for the voice settings screen: {voiceId, name, category, description}, the
// categories in the service's order (premade, cloned, professional, generated, then the rest), each by name.
// `error` holds the failure text of the last load ("ElevenLabs API key not configured. Please restart the
// app.", "Failed to fetch voices: ...").
class VoiceListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY stateChanged)
public:
    enum Role { VoiceIdRole = Qt::UserRole + 1, NameRole, CategoryRole, DescriptionRole };
    explicit VoiceListModel(VoiceModeManager& reader, QObject* parent = nullptr);
    ~VoiceListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }

    Q_INVOKABLE void load();
    // Every row as {voiceId, name, category, description}, in the model's order.
    Q_INVOKABLE QVariantList rows() const;
    // Rows from the service's `voices` list (also for tests).
    void setVoices(const QJsonArray& voices);

signals:
    void stateChanged();

private:
    struct Row {
        QString voiceId, name, category, description;
    };
    VoiceModeManager& m_reader;
    QList<Row> m_rows;
    bool m_loading = false;
    QString m_error;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tandry::voice
