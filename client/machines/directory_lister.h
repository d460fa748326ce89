#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace tandry {

// Lists a folder on a machine: the daemon's answer {success, entries: [{name, type}], error}. The folder
// picker goes through the sync engine unless a test hands it one of its own.
class DirectoryLister : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QJsonObject> listDirectory(QString machineId, QString path) = 0;
};

} // namespace tandry
