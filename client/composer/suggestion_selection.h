#pragma once

namespace tandry::composer {

// The selected row of the suggestion list (-1: none) as results arrive and the arrows move it.
int selectionAfterResults(int previousCount, int previousSelected, int newCount);
// Up from the first row (or with none selected) goes to the last.
int selectionMovedUp(int selected, int count);
// Down from the last row goes to the first; with none selected, to the first.
int selectionMovedDown(int selected, int count);

} // namespace tandry::composer
