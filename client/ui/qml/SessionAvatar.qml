import QtQuick
import Tandry.Ui

// A session's avatar, the same wherever a session is shown (list, header, info, history): its agent's icon, the
// default agent's when the session names none, greyed while the session is offline when asked.
Avatar {
    // The session's `flavor` as its metadata has it; empty for the default agent.
    property string sessionFlavor
    property bool dimmed: false

    flavor: UiRules.sessionAvatarFlavor(sessionFlavor)
    opacity: dimmed ? 0.5 : 1
}
