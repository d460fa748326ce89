#include "store/typed_drafts.h"

#include <QHash>

namespace tandry {

namespace {
QHash<QString, QJsonObject>& drafts() {
    static QHash<QString, QJsonObject> kept;
    return kept;
}
QString slot(const QString& account, const QString& key) {
    return account + QLatin1Char('\n') + key;
}
} // namespace

void keepTypedDraft(const QString& account, const QString& key, const QJsonObject& fields) {
    drafts().insert(slot(account, key), fields);
}

std::optional<QJsonObject> typedDraft(const QString& account, const QString& key) {
    const auto found = drafts().constFind(slot(account, key));
    return found == drafts().constEnd() ? std::nullopt : std::optional(*found);
}

void dropTypedDraft(const QString& account, const QString& key) {
    drafts().remove(slot(account, key));
}

} // namespace tandry
