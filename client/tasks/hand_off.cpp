/*
 * Holds JSON objects in one process-wide hash from storeTempData until getTempData takes them out
 * or a sweep finds them too old. The first store under a running application starts a repeating
 * timer for the sweeps. Reading does not check the age, so an overdue entry can still be taken
 * until a sweep reaches it.
 */
#include "tasks/hand_off.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace tandry {

namespace {

struct Kept {
    QJsonObject data;
    qint64 storedAt = 0;
};

QHash<QString, Kept>& kept() {
    static QHash<QString, Kept> entries;
    return entries;
}

std::function<qint64()>& clock() {
    static std::function<qint64()> now;
    return now;
}

qint64 now() {
    return clock() ? clock()() : QDateTime::currentMSecsSinceEpoch();
}

void startSweeping() {
    // The QPointer turns null when the application deletes its timer, so a store under a later
    // application object starts a new one.
    static QPointer<QTimer> timer;
    if (timer || !QCoreApplication::instance())
        return;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kTempDataSweepMs);
    QObject::connect(timer, &QTimer::timeout, [] { sweepTempData(); });
    timer->start();
}

} // namespace

QString storeTempData(const QJsonObject& data) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    kept().insert(id, Kept{data, now()});
    startSweeping();
    return id;
}

std::optional<QJsonObject> getTempData(const QString& id) {
    auto it = kept().find(id);
    if (it == kept().end())
        return std::nullopt;
    QJsonObject data = it.value().data;
    kept().erase(it);
    return data;
}

void sweepTempData() {
    const qint64 time = now();
    for (auto it = kept().begin(); it != kept().end();) {
        // The comparison is strict: an entry aged exactly 600000 ms stays until the next sweep.
        if (time - it.value().storedAt > kTempDataMaxAgeMs)
            it = kept().erase(it);
        else
            ++it;
    }
}

void clearTempData() {
    kept().clear();
}

void setTempDataClock(std::function<qint64()> now) {
    clock() = std::move(now);
}

} // namespace tandry
