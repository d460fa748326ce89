import QtQuick
import Tandry.Ui
import Tandry.Dev

// The in-app test runner (/dev/tests): run every suite or one, see each test's outcome; the results are
// selectable text and can be copied whole. Tests run one at a time on the window's event loop.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: tests
    readonly property string title: "Unit Tests"

    color: Theme.colors.groupped.background

    TestsModel { id: tests }

    // A suite's mark: not run, every test passed, or some failed.
    readonly property var suiteMarks: ({
        none: ["ionicons/ellipse-outline", "#8E8E93"],
        passed: ["ionicons/checkmark-circle", "#34C759"],
        failed: ["ionicons/close-circle", "#FF3B30"]
    })

    // Copies through a text field of its own: the results stay selectable where they are.
    TextEdit { id: copier; visible: false }
    function copyResults() {
        copier.text = tests.resultsText
        copier.selectAll()
        copier.copy()
        Modal.alert("Copied", "Test results copied to clipboard")
    }

    ItemList {
        anchors.fill: parent

        // The totals, over the same column as the groups below.
        Item {
            objectName: "summary"
            visible: tests.total > 0
            width: parent.width
            height: visible ? 96 : 0
            Row {
                width: Math.min(parent.width, Typography.maxWidth) - 32
                anchors.horizontalCenter: parent.horizontalCenter
                y: 20
                SummaryNumber { width: parent.width / 3; label: "Total Tests"; value: tests.total; tint: Theme.colors.text }
                SummaryNumber { width: parent.width / 3; label: "Passed"; value: tests.passed; tint: "#34C759" }
                SummaryNumber { width: parent.width / 3; label: "Failed"; value: tests.failed; tint: tests.failed > 0 ? "#FF3B30" : "#8E8E93" }
            }
        }

        ItemGroup {
            title: "Actions"
            ItemRow {
                objectName: "runAll"
                title: "Run All Tests"
                subtitle: tests.suites.length + " test suites available"
                icon: "ionicons/play-outline"
                loading: tests.running
                disabled: tests.running
                pressable: true
                onPressed: tests.runAll()
            }
            ItemRow {
                objectName: "copyResults"
                visible: tests.total > 0
                title: "Copy Results"
                icon: "ionicons/copy-outline"
                disabled: tests.running
                pressable: true
                showChevron: false
                onPressed: screen.copyResults()
            }
        }

        ItemGroup {
            title: "Test Suites"
            Repeater {
                model: tests.suites
                ItemRow {
                    id: suiteRow
                    required property var modelData
                    objectName: "suite:" + modelData.name
                    title: modelData.name
                    subtitle: modelData.subtitle
                    disabled: tests.running
                    pressable: true
                    onPressed: tests.runSuite(modelData.name)
                    leftElement: Icon {
                        readonly property var looks: screen.suiteMarks[suiteRow.modelData.state] || screen.suiteMarks.none
                        objectName: "suiteMark"
                        name: looks[0]
                        color: looks[1]
                        size: 28
                        x: 2
                        y: 2
                    }
                }
            }
        }

        Repeater {
            model: tests.results
            ItemGroup {
                required property var modelData
                title: modelData.name + " Results"
                Repeater {
                    model: modelData.tests
                    Item {
                        required property var modelData
                        width: parent.width
                        height: column.height + 20
                        Column {
                            id: column
                            x: 16
                            y: 10
                            width: parent.width - 32
                            spacing: 4
                            Row {
                                spacing: 8
                                width: parent.width
                                UiText { text: modelData.passed ? "✓" : "✗"; size: 16; color: modelData.passed ? "#34C759" : "#FF3B30" }
                                SelectableText { width: parent.width - 100; text: modelData.name; wrapMode: Text.Wrap; size: 15 }
                                UiText { text: modelData.duration; size: 13; color: Theme.colors.textSecondary }
                            }
                            SelectableText {
                                visible: !modelData.passed
                                width: parent.width
                                text: modelData.error
                                color: "#FF3B30"
                                size: 13
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }

        Column {
            visible: tests.running
            width: parent.width
            spacing: 8
            Spinner { anchors.horizontalCenter: parent.horizontalCenter; width: 32; height: 32; running: tests.running }
            UiText { anchors.horizontalCenter: parent.horizontalCenter; text: "Running tests..."; color: Theme.colors.textSecondary }
        }
    }
}
