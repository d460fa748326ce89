#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QVariantList>

namespace tandry {

// The value with every member whose name speaks of a secret (key, token, password...) masked, at any depth,
// and the secrets of the addresses in every other text (user info, secret query parameters).
QJsonValue maskSecrets(const QJsonValue& value);

struct ConstantSection {
    QString title;
    QJsonObject data; // empty: not available
    bool expanded = false;
};

// The build constants screen's sections, in order: the build configuration, the manifest, the runtime
// constants of the toolkit, and the loaded app configuration.
QList<ConstantSection> buildConstantSections(const QJsonObject& appConfig);

// A section's JSON as the screen shows and copies it: pretty-printed with a two-space indent, secrets masked.
QString sectionText(const QJsonObject& data);

// The sections for QML: [{title, text, available, expanded}]. The app configuration is the one the program
// loaded (appConfig()) unless another is set.
class BuildConstantsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap appConfig READ appConfig WRITE setAppConfig NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

public:
    explicit BuildConstantsModel(QObject* parent = nullptr);
    QVariantMap appConfig() const { return m_appConfig.toVariantMap(); }
    void setAppConfig(const QVariantMap& config);
    QVariantList sections() const;

signals:
    void changed();

private:
    QJsonObject m_appConfig;
};

} // namespace tandry
