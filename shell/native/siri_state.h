#pragma once

#include <QString>
#include <optional>

namespace tandry::shell {

// The application-group container shared with the Siri extension:
// $HOME/Library/Group Containers/<TANDRY_APP_GROUP>, created (0700) when missing. None without HOME or when
// it cannot be made.
std::optional<QString> group_container();

// Writes the snapshot text unchanged to siri-state.json in the container through siri-state.json.tmp (a new
// file of mode 0600, flushed to the disk) and a rename, so that a reader sees the old or the new file, never
// a partial one, even after a crash. Logs one line to the Siri log. Returns nullopt on success, else the
// error text the page receives.
std::optional<QString> siri_write_state(const QString& json);

using SyncFunction = int (*)(int fd);

// The same with an explicit container (none = the container could not be found) and way of flushing a file
// to the disk (null: fsync).
std::optional<QString> writeSiriState(const QString& json, const std::optional<QString>& container,
                                      SyncFunction flushToDisk = nullptr);

// The set-up hook: writes ".probe" ("ok") into the container and logs the outcome. Always succeeds.
void runAppGroupProbe();
void runAppGroupProbe(const std::optional<QString>& container);

} // namespace tandry::shell
