#pragma once

#include <QString>

class QObject;

namespace tandry {

// Runs an Edit menu action ("undo", "redo", "cut", "copy", "paste", "selectAll") on the item that has the
// keyboard, when that item offers it (text fields and selectable text do). False when there is no such item
// or action; nothing else is ever called by name.
bool runEditAction(QObject* target, const QString& action);

} // namespace tandry
