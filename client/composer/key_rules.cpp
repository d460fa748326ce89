/*
 * Maps one key press to one action by a chain of tests in which the first match wins, so their
 * order sets the priority.
 */
#include "composer/key_rules.h"

#include <Qt>

namespace tandry::composer {

KeyAction keyAction(const KeyState& s) {
    const bool enter = s.key == Qt::Key_Return || s.key == Qt::Key_Enter;
    // Shift+Tab may arrive as its own key code or as Tab with Shift.
    const bool backTab = s.key == Qt::Key_Backtab || (s.key == Qt::Key_Tab && s.shift);
    // Other keys fall through to the rules below, so Shift+Tab still changes the permission mode
    // while suggestions are open.
    if (s.suggestionCount > 0) {
        if (s.key == Qt::Key_Up)
            return KeyAction::SelectPrevious;
        if (s.key == Qt::Key_Down)
            return KeyAction::SelectNext;
        if (enter || (s.key == Qt::Key_Tab && !s.shift))
            return KeyAction::ApplySuggestion;
        if (s.key == Qt::Key_Escape)
            return KeyAction::Consume;
    }
    if (s.key == Qt::Key_Escape && s.abortAllowed && !s.aborting)
        return KeyAction::Abort;
    if (enter && !s.shift && !s.text.trimmed().isEmpty())
        return KeyAction::Send;
    if (backTab && s.canChangePermission)
        return KeyAction::NextPermissionMode;
    if (s.key == Qt::Key_Tab && !s.shift)
        return KeyAction::FocusNext;
    return KeyAction::Default;
}

} // namespace tandry::composer
