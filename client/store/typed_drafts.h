#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tandry {

// What the user typed into an editor and has not saved yet, kept for the life of the program under the
// account and the thing edited: a closed screen, a failed save or a sign-out does not lose it. Memory only.
void keepTypedDraft(const QString& account, const QString& key, const QJsonObject& fields);
std::optional<QJsonObject> typedDraft(const QString& account, const QString& key);
void dropTypedDraft(const QString& account, const QString& key);

} // namespace tandry
