#include "machines/hand_over.h"

#include <QHash>
#include <QUuid>

namespace tandry {

namespace {

QHash<QString, QJsonObject>& kept() {
    static QHash<QString, QJsonObject> data;
    return data;
}

TaskLinker& installedLinker() {
    static TaskLinker linker;
    return linker;
}

} // namespace

void setTaskLinker(TaskLinker linker) {
    installedLinker() = std::move(linker);
}

void linkTaskToSession(const QString& taskId, const QString& sessionId, const QString& taskTitle,
                       const QString& title) {
    if (installedLinker())
        installedLinker()(taskId, sessionId, taskTitle, title);
}

QString storeTempData(const QJsonObject& data) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    kept().insert(id, data);
    return id;
}

std::optional<QJsonObject> getTempData(const QString& id) {
    auto it = kept().find(id);
    if (it == kept().end())
        return std::nullopt;
    QJsonObject data = it.value();
    kept().erase(it);
    return data;
}

} // namespace tandry
