import QtQuick
import Tandry.Ui

// The animated glyph of an agent at work; 64 or 20 points.
ThinkingOrbCanvas {
    id: orb

    property int size: 64
    property string theme: "auto"
    property string accessibilityLabel

    width: size
    height: size
    dark: theme === "dark" || (theme === "auto" && Theme.dark)
    reducedMotion: Theme.reducedMotion
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibilityLabel !== "" ? accessibilityLabel : UiRules.orbStateLabel(orbState)
}
