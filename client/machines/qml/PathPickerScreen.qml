import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Machines

// The folder for a new session (/new/pick/path, query `machineId` and `selectedPath`): a typed path with the
// folders its parent holds, the recent or suggested folders, and a confirm button in the header.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    property var lister: null // tests: a DirectoryLister of their own
    readonly property alias model: picker
    readonly property alias input: field
    readonly property bool canConfirm: field.value.trim() !== ""
    readonly property Component headerRight: Component {
        IconButton {
            objectName: "confirmPath"
            implicitWidth: 32
            implicitHeight: 32
            enabled: screen.canConfirm
            icon: "ionicons/checkmark"
            name: "Confirm"
            hitSlop: 6
            onClicked: screen.confirm()
        }
    }
    signal confirmed(string path)

    color: Theme.colors.groupped.background

    PathPickerModel {
        id: picker
        lister: screen.lister
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        machineId: screen.routeParams.machineId || ""
        input: field.value
    }

    Component.onCompleted: {
        field.value = routeParams.selectedPath || ""
        refocus.start()
    }

    function confirm() {
        if (!canConfirm)
            return
        const path = picker.confirmedPath()
        NewSessionCallbacks.selectPath(path)
        confirmed(path)
        if (client && client.navigator)
            client.navigator.back()
    }
    function setInput(text) {
        field.value = text
        refocus.restart()
    }
    Timer { id: refocus; interval: 50; onTriggered: { field.focusField(); field.textArea.cursorPosition = field.value.length } }

    Keys.onReturnPressed: confirm()

    UiText {
        objectName: "noMachine"
        visible: !picker.machineKnown
        anchors.centerIn: parent
        text: "No machine selected"
        size: 16
        color: Theme.colors.textSecondary
    }

    ItemList {
        id: list
        anchors.fill: parent
        visible: picker.machineKnown

        ItemGroup {
            title: "Enter Path"
            Item {
                width: parent.width
                height: Math.max(48, field.implicitHeight + 16)
                MultiTextInput {
                    id: field
                    objectName: "pathInput"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                    maxHeight: 76
                    placeholder: "Enter path (e.g. /home/user/projects)"
                    keyPressHandler: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.shiftKey) {
                            screen.confirm()
                            return true
                        }
                        return false
                    }
                }
            }
        }

        ItemGroup {
            objectName: "folderGroup"
            visible: picker.foldersShown && picker.folders.length > 0
            title: "Folders in " + picker.displayPath(picker.listedFolderLabel)
            // The folder as it is written: file names are case-sensitive, so only the label is upper-cased.
            titleElement: Component {
                UiText {
                    objectName: "folderGroupTitle"
                    text: "FOLDERS IN " + picker.displayPath(picker.listedFolderLabel)
                    size: 14
                    weight: Font.Medium
                    letterSpacing: 0.1
                    color: Theme.colors.groupped.sectionTitle
                    elide: Text.ElideMiddle
                }
            }
            Repeater {
                model: picker.foldersShown ? picker.folders : []
                ItemRow {
                    required property string modelData
                    objectName: "folder:" + modelData
                    title: modelData
                    icon: "ionicons/folder-outline"
                    pressable: true
                    onPressed: screen.setInput(picker.inputFor(modelData))
                }
            }
        }

        ItemGroup {
            objectName: "recentGroup"
            readonly property bool recent: picker.recentPaths.length > 0
            title: recent ? "Recent Paths" : "Suggested Paths"
            Repeater {
                model: picker.recentPaths.length > 0 ? picker.recentPaths : picker.suggestedPaths
                ItemRow {
                    required property string modelData
                    objectName: "path:" + modelData
                    title: picker.displayPath(modelData)
                    icon: "ionicons/folder-open-outline"
                    selected: modelData === field.value.trim()
                    pressable: true
                    showChevron: false
                    onPressed: screen.setInput(modelData)
                }
            }
        }
    }
}
