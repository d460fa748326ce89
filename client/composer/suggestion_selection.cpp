/*
 * Works out the suggestion list's selected row from plain counts and indexes; a stale index is
 * brought back into range, and an empty list gives -1.
 */
#include "composer/suggestion_selection.h"

namespace tandry::composer {

int selectionAfterResults(int previousCount, int previousSelected, int newCount) {
    if (newCount <= 0)
        return -1;
    if (previousCount <= 0 || previousSelected < 0)
        return 0;
    if (previousSelected >= newCount)
        return newCount - 1;
    return previousSelected;
}

int selectionMovedUp(int selected, int count) {
    if (count <= 0)
        return -1;
    // With 3 rows, a stale 5 gives 2.
    return selected <= 0 || selected >= count ? count - 1 : selected - 1;
}

int selectionMovedDown(int selected, int count) {
    if (count <= 0)
        return -1;
    return selected < 0 || selected >= count - 1 ? 0 : selected + 1;
}

} // namespace tandry::composer
