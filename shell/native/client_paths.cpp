/*
 * Maps an instance name to its data folder and keychain service name. clientInstanceNamed works
 * the values out without creating the folder; currentClientInstance feeds it the environment
 * variable and then creates the folders, which it skips when the name is refused.
 */
#include "native/client_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tandry::shell {

namespace {

const QString kProduct = QStringLiteral("Tandry");

QString applicationDataRoot() {
    // The standard location includes the application name, so a missing one is filled in for the
    // whole process; a name already set is kept and decides the folder.
    if (QCoreApplication::applicationName().isEmpty())
        QCoreApplication::setApplicationName(kProduct);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void makePrivateFolder(const QString& dir) {
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

std::optional<ClientInstance> clientInstanceNamed(const QString& name, QString* error) {
    if (name.isEmpty())
        return ClientInstance{QString(), applicationDataRoot(), kProduct};
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9_-]{1,32}$"));
    if (!valid.match(name).hasMatch()) {
        if (error)
            *error = QStringLiteral("%1 must be 1 to 32 lower-case letters, digits, \"-\" or \"_\"")
                         .arg(QLatin1String(kInstanceVariable));
        return std::nullopt;
    }
    // Beside the user's own documents, never among them; its keychain entry is another service altogether.
    return ClientInstance{name, applicationDataRoot() + QStringLiteral("/instances/") + name,
                          kProduct + QStringLiteral(" (") + name + QLatin1Char(')')};
}

std::optional<ClientInstance> currentClientInstance(QString* error) {
    auto instance = clientInstanceNamed(qEnvironmentVariable(kInstanceVariable), error);
    if (instance) {
        makePrivateFolder(applicationDataRoot());
        // Permissions are set on one folder at a time, so the "instances" level between root and
        // data folder needs its own call. For "demo" the order is root, "instances",
        // "instances/demo".
        if (!instance->name.isEmpty())
            makePrivateFolder(QFileInfo(instance->dataDir).absolutePath());
        makePrivateFolder(instance->dataDir);
    }
    return instance;
}

} // namespace tandry::shell
