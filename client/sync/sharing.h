#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

namespace tandry {

class Sync;

// Session sharing over REST. Every failure is raised with the text the screens show.
QCoro::Task<QJsonObject> sessionShareCreate(Sync& sync, QString sessionId,
                                            QString role = QStringLiteral("collaborator"));
QCoro::Task<QJsonObject> sessionShareList(Sync& sync, QString sessionId);
QCoro::Task<> sessionShareRevoke(Sync& sync, QString sessionId, QString shareId);
QCoro::Task<> sessionShareRemoveMember(Sync& sync, QString sessionId, QString userId);
QCoro::Task<QJsonObject> sessionSharePreview(Sync& sync, QString token);
// Checks the key (32 bytes) before any request, wraps it for this account, joins, and returns once the
// session list has been read again.
QCoro::Task<QJsonObject> sessionShareJoin(Sync& sync, QString token, QString key);
QCoro::Task<> sessionShareLeave(Sync& sync, QString sessionId);

} // namespace tandry
