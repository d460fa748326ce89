import QtQuick
import QtTest
import Tandry.Ui

TestCase {
    id: root
    name: "Theme"

    function init() {
        Theme.setSystemDark(false)
        Theme.applyThemeChoice("adaptive", "default")
    }

    function test_adaptive_follows_the_system() {
        compare(Theme.id, "light")
        compare(Theme.colors.text, Qt.color("#000000"))
        Theme.setSystemDark(true)
        compare(Theme.id, "dark")
        verify(Theme.dark)
        compare(Theme.colors.primary, Qt.color("#0A84FF"))
    }

    function test_bindings_follow_a_theme_change() {
        const probe = Qt.createQmlObject('import QtQuick; import Tandry.Ui; Rectangle { color: Theme.colors.groupped.background; border.color: Theme.colors.switch.track.active }', root)
        compare(probe.color, Qt.color("#F5F5F5"))
        Theme.applyThemeChoice("mocha", "green")
        compare(probe.color, Qt.color("#181825"))
        compare(probe.border.color, Qt.color("#a6e3a1"))
        probe.destroy()
    }

    function test_nested_groups_and_numbers() {
        Theme.applyThemeChoice("nord", "red")
        compare(Theme.colors.switch.track.active, Qt.color("#bf616a"))
        compare(Theme.colors.groupped.background, Qt.color("#292e39"))
        compare(Theme.colors.shadow.opacity, 0.3)
        compare(Theme.shadowOpacity, 0.3)
        compare(Theme.rootBackground, Qt.color("#292e39"))
        compare(Theme.colors.surfaceRipple, Qt.rgba(1, 1, 1, 20 / 255))
    }

    function test_generated_theme_follows_a_new_seed() {
        Theme.applyThemeChoice("custom-dark", "default")
        const before = String(Theme.colors.primary)
        Theme.applyCustomSeed("#1e88e5")
        verify(String(Theme.colors.primary) !== before)
        Theme.applyCustomSeed("#8839ef")
        compare(String(Theme.colors.primary), before)
    }

    function test_typography_faces() {
        compare(Typography.defaultFace("semiBold"), "IBMPlexSans-SemiBold")
        compare(Typography.monoFace(), "IBMPlexMono-Regular")
        compare(Typography.font(Typography.header, 17).family, "IBM Plex Sans")
        compare(Typography.font(Typography.header, 17).weight, Font.DemiBold)
        // The bundled logo face, by the longer family name its file registers.
        verify(Typography.font(Typography.logo, 20).family.startsWith("Bricolage Grotesque"))
        compare(Typography.layoutType(599, 1200), "phone")
        compare(Typography.headerHeight, 56)
    }
}
