#pragma once

#include <QString>

namespace tandry::composer {

// What a key pressed in the composer's text field does.
enum class KeyAction {
    Default,         // the field's own handling (a new line for Enter)
    SelectPrevious,  // suggestion list
    SelectNext,      // suggestion list
    ApplySuggestion, // the selected row, or the first
    Consume,         // handled, nothing happens (Escape over the list)
    Abort,
    Send,
    NextPermissionMode,
    FocusNext, // Tab leaves the field for the buttons, so that every action can be reached by keyboard
};

struct KeyState {
    int key = 0; // Qt::Key
    bool shift = false;
    int suggestionCount = 0;
    bool abortAllowed = false; // the screen shows the abort button and gave an abort action
    bool aborting = false;
    bool canChangePermission = false;
    QString text;
};

// The rules in order: the open suggestion list takes the arrows, Enter, Tab and Escape; then Escape aborts,
// Enter without Shift sends a non-blank text, Shift+Tab moves to the next permission mode, Tab moves on to
// the action row (a tab character is hardly ever meant in a message).
KeyAction keyAction(const KeyState& state);

} // namespace tandry::composer
