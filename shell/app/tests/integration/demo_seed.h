#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace tandry::testing {

// Seeds the demo's account (testing/server/src/demo.js at `script`) into the running stand-in, as
// scripts/run.sh shows it; the account with its token, or an empty object.
inline QJsonObject seedDemoAccount(const QString& script) {
    QFile infoFile(qEnvironmentVariable("TANDRY_STANDIN_INFO"));
    if (!infoFile.open(QIODevice::ReadOnly))
        return {};
    const QString control = QJsonDocument::fromJson(infoFile.readAll()).object().value("control").toString();
    QProcess node;
    node.start(QStringLiteral("node"), {script, QStringLiteral("--seed"), control});
    if (!node.waitForFinished(20000) || node.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

} // namespace tandry::testing
