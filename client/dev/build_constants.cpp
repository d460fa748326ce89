/*
 * Turns build, application, runtime and configuration values into titled JSON sections and renders
 * them as masked text for QML. The model holds just the app configuration; reading its sections
 * builds all of them anew, and each one with data passes through the masking before it becomes
 * text. The section data itself is unmasked, so other users of it have to go through sectionText
 * or maskSecrets.
 */
#include "dev/build_constants.h"

#include "dev/app_configuration.h"
#include "dev/app_identity.h"
#include "dev/dev_texts.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSysInfo>

namespace tandry {

// Walks arrays and objects recursively and returns a masked copy. Strings have the secrets in
// their addresses masked; numbers, booleans and null come back as they are unless the name they
// stand under gets them masked.
QJsonValue maskSecrets(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray masked;
        for (const QJsonValue& item : value.toArray())
            masked.append(maskSecrets(item));
        return masked;
    }
    if (value.isString())
        return maskedAddresses(value.toString());
    if (!value.isObject())
        return value;
    QJsonObject masked;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A secret is masked whatever its type; a number or object under such a name is no safer.
        const bool secret =
            it.value().isString() || it.value().isDouble() || it.value().isObject() || it.value().isArray();
        const QString text = it.value().isString() ? it.value().toString() : QStringLiteral("x");
        if (secret && maskedConstant(it.key(), text) != text)
            masked.insert(it.key(), maskedConstant(it.key(), text));
        else
            masked.insert(it.key(), maskSecrets(it.value()));
    }
    return masked;
}

QList<ConstantSection> buildConstantSections(const QJsonObject& appConfig) {
    const AppIdentity identity = appIdentity();
    QJsonObject build{
        {"name", QCoreApplication::applicationName()},
        {"version", identity.version.isEmpty() ? QStringLiteral("1.0.0") : identity.version},
        {"buildNumber", identity.buildNumber.isEmpty() ? QJsonValue() : QJsonValue(identity.buildNumber)},
        {"qtVersion", QStringLiteral(QT_VERSION_STR)},
#ifdef NDEBUG
        {"debug", false},
#else
        {"debug", true},
#endif
        {"compiler",
#if defined(__clang__)
         QStringLiteral("clang ") + QString::fromLatin1(__clang_version__)
#elif defined(__GNUC__)
         QStringLiteral("gcc ") + QString::fromLatin1(__VERSION__)
#else
         QStringLiteral("unknown")
#endif
        },
        {"cppStandard", qint64(__cplusplus)},
    };
    // The version goes in as it stands, possibly empty, while the build section above falls back
    // to "1.0.0".
    QJsonObject manifest{
        {"applicationName", QCoreApplication::applicationName()},
        {"organizationName", QCoreApplication::organizationName()},
        {"applicationVersion", identity.version},
    };
    // qVersion() names the Qt library loaded now, whereas QT_VERSION_STR above names the one
    // compiled against; with a shared Qt the two can differ.
    QJsonObject runtime{
        {"qtVersion", QString::fromLatin1(qVersion())},
        {"platform", identity.platform},
        {"platformVersion", identity.platformVersion},
        {"prettyProductName", QSysInfo::prettyProductName()},
        {"kernel", QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()},
        {"cpuArchitecture", QSysInfo::currentCpuArchitecture()},
        {"locale", QLocale().name()},
    };
    return {
        {QStringLiteral("Build Configuration"), build, true},
        {QStringLiteral("Manifest"), manifest, false},
        {QStringLiteral("Runtime Constants"), runtime, false},
        {QStringLiteral("App Configuration"), appConfig, true},
    };
}

QString sectionText(const QJsonObject& data) {
    const QByteArray text = QJsonDocument(maskSecrets(data).toObject()).toJson(QJsonDocument::Indented);
    // Qt indents by four spaces; the screen shows two.
    QStringList lines = QString::fromUtf8(text).trimmed().split(u'\n');
    for (QString& line : lines) {
        // Only the leading spaces are halved, so a member two levels deep goes from eight to four.
        // Spaces inside values stay, and since JSON escapes line breaks in strings, no value can
        // be split across lines here.
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ')
            ++spaces;
        line = QString(spaces / 2, u' ') + line.mid(spaces);
    }
    return lines.join(u'\n');
}

// The qualified name is needed: inside the class, appConfig() would mean the member that reads
// m_appConfig, which isn't initialized yet.
BuildConstantsModel::BuildConstantsModel(QObject* parent)
    : QObject(parent)
    , m_appConfig(tandry::appConfig()) {
}

void BuildConstantsModel::setAppConfig(const QVariantMap& config) {
    m_appConfig = QJsonObject::fromVariantMap(config);
    emit changed();
}

QVariantList BuildConstantsModel::sections() const {
    QVariantList out;
    for (const ConstantSection& section : buildConstantSections(m_appConfig)) {
        // An empty object would still print as a pair of braces, so a section without data gets an
        // empty text and is marked unavailable.
        out.append(QVariantMap{{"title", section.title},
                               {"text", section.data.isEmpty() ? QString() : sectionText(section.data)},
                               {"available", !section.data.isEmpty()},
                               {"expanded", section.expanded}});
    }
    return out;
}

} // namespace tandry
