#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

class KeyValueStore;

// What the user typed into an editor and has not saved yet, kept under the account and the thing edited: a
// closed screen, a failed save or a restart does not lose it. Kept in memory, and written through to the
// store given here (the program's local documents), so that it is read back at the next start.
void setTypedDraftStore(KeyValueStore* store);

void keepTypedDraft(const QString& account, const QString& key, const QJsonObject& fields);
std::optional<QJsonObject> typedDraft(const QString& account, const QString& key);
void dropTypedDraft(const QString& account, const QString& key);
// The keys of the account's drafts that start with `prefix`, sorted.
QStringList typedDraftKeys(const QString& account, const QString& prefix = {});

} // namespace tandry
