import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Files

// The session's changed files, staged and unstaged, and a search over all its files
// (/session/<id>/files).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: filesModel
    property alias searchText: searchField.text
    // Where a pressed row goes, for hosts without a navigator.
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    FilesModel {
        id: filesModel
        sync: screen.client ? screen.client.sync : null
        sessionId: screen.routeParams.id || ""
        searchText: searchField.text
    }

    Component.onCompleted: filesModel.refresh()
    // Coming back to the screen (from a file) reloads the status.
    QQC.StackView.onActivated: filesModel.refresh()

    function open(fullPath) {
        const route = FileIcons.fileRoute(filesModel.sessionId, fullPath)
        if (client && client.navigator)
            client.navigator.push(route)
        openRequested(route)
    }

    Column {
        id: controls
        width: Math.min(parent.width, Typography.maxWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 12
        spacing: 12

        Rectangle {
            id: searchBox
            x: 16
            width: parent.width - 32
            height: 40
            radius: 10
            color: Theme.colors.surface
            border.width: 1
            border.color: searchField.activeFocus ? Theme.colors.textLink : Theme.colors.divider

            Icon {
                id: searchIcon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "octicons/search-16"
                size: 16
                color: Theme.colors.textSecondary
            }
            QQC.TextField {
                id: searchField
                objectName: "searchField"
                anchors { left: searchIcon.right; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 6; rightMargin: 8 }
                placeholderText: Translations.t("files.searchPlaceholder")
                placeholderTextColor: Theme.colors.input.placeholder
                color: Theme.colors.input.text
                font: Typography.font(Typography.body, 15)
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                background: null
                selectByMouse: true
                Keys.onEscapePressed: text = ""
                // Down and Enter move into the list.
                Keys.onDownPressed: list.enterFromSearch()
                Keys.onReturnPressed: list.enterFromSearch()
            }
        }

        Rectangle {
            objectName: "statusPanel"
            visible: filesModel.hasStatus
            x: 16
            width: parent.width - 32
            height: visible ? panel.implicitHeight + 24 : 0
            radius: 12
            color: Theme.colors.surface
            border.width: 0.5
            border.color: Theme.colors.divider

            // Reloading (the screen regained focus) keeps the list and spins here.
            Spinner {
                objectName: "reloadSpinner"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: 24
                height: 24
                visible: filesModel.loading
                color: Theme.colors.textSecondary
            }

            Column {
                id: panel
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 4
                Row {
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "octicons/git-branch-16"
                        size: 16
                        color: Theme.colors.gitBranchText
                    }
                    UiText {
                        objectName: "branchText"
                        text: filesModel.branchText
                        textFormat: Text.PlainText
                        face: Typography.header
                        size: 16
                        color: Theme.colors.text
                    }
                }
                UiText {
                    objectName: "summaryText"
                    text: filesModel.summaryText
                    textFormat: Text.PlainText
                    size: 13
                    color: Theme.colors.textSecondary
                }
            }
        }
    }

    // Exactly one of: spinner, notice, or the list.
    Item {
        id: area
        anchors { top: controls.bottom; topMargin: 8; bottom: parent.bottom }
        width: controls.width
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property string shows: filesModel.state

        Column {
            objectName: "spinner"
            visible: area.shows === "loading" || area.shows === "searching"
            anchors.centerIn: parent
            spacing: 12
            Spinner {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                color: Theme.colors.textSecondary
            }
            UiText {
                visible: area.shows === "searching"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Translations.t("files.searching")
                size: 14
                color: Theme.colors.textSecondary
            }
        }

        Notice {
            objectName: "notRepoNotice"
            visible: area.shows === "notRepo"
            icon: "octicons/git-branch-24"
            title: Translations.t("files.notRepo")
            detail: Translations.t("files.notUnderGit")
        }

        Notice {
            objectName: "noResultsNotice"
            visible: area.shows === "noResults"
            icon: filesModel.searchText !== "" ? "octicons/search-16" : "octicons/file-directory-fill-24"
            title: filesModel.searchText !== "" ? Translations.t("files.noFilesFound")
                                                : Translations.t("files.noFilesInProject")
            detail: filesModel.searchText !== "" ? Translations.t("files.tryDifferentTerm") : ""
        }

        ListView {
            id: list
            objectName: "filesList"
            visible: area.shows === "changes" || area.shows === "results"
            anchors.fill: parent
            clip: true
            model: screen.model
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: 16
            keyNavigationEnabled: true
            activeFocusOnTab: true
            currentIndex: -1
            highlightFollowsCurrentItem: false

            function isFileRow(index) { return index >= 0 && index < count && screen.model.rowKind(index) !== "heading" }
            function step(from, direction) {
                let index = from + direction
                while (index >= 0 && index < count && !isFileRow(index))
                    index += direction
                return isFileRow(index) ? index : from
            }
            function enterFromSearch() {
                const first = step(-1, 1)
                if (first < 0)
                    return
                currentIndex = first
                forceActiveFocus()
            }
            Keys.onDownPressed: currentIndex = step(currentIndex, 1)
            Keys.onUpPressed: {
                const previous = step(currentIndex, -1)
                if (previous === currentIndex)
                    searchField.forceActiveFocus()
                else
                    currentIndex = previous
            }
            Keys.onReturnPressed: if (isFileRow(currentIndex)) currentItem.item.activate()
            Keys.onEnterPressed: if (isFileRow(currentIndex)) currentItem.item.activate()
            QQC.ScrollBar.vertical: QQC.ScrollBar {}
            delegate: Loader {
                required property string kind
                required property string title
                required property string subtitle
                required property string fullPath
                required property string changeStatus
                required property bool groupFirst
                required property bool groupLast
                required property int index
                required property string colourKey
                required property bool isFolder
                width: ListView.view.width
                sourceComponent: kind === "heading" ? headingRow : fileRow

                Component {
                    id: headingRow
                    Item {
                        height: 44
                        UiText {
                            objectName: "heading"
                            anchors { left: parent.left; bottom: parent.bottom; leftMargin: 24; bottomMargin: 8 }
                            text: title
                            textFormat: Text.PlainText
                            face: Typography.header
                            size: 14
                            color: Theme.dark !== undefined && colourKey !== "" ? Theme.color(colourKey) : Theme.colors.text
                        }
                    }
                }

                Component {
                    id: fileRow
                    Item {
                        objectName: "fileRow"
                        property string rowTitle: title
                        readonly property bool current: list.activeFocus && list.currentIndex === index
                        function activate() { screen.open(fullPath) }
                        height: 60
                        clip: true
                        Accessible.role: Accessible.Button
                        Accessible.name: title

                        // A card per group: the first row rounds the top corners, the last the bottom ones.
                        Rectangle {
                            id: card
                            x: 16
                            width: parent.width - 32
                            y: groupFirst ? 0 : -12
                            height: parent.height + (groupFirst ? 0 : 12) + (groupLast ? 0 : 12)
                            radius: groupFirst || groupLast ? 12 : 0
                            color: mouse.pressed ? Theme.colors.surfacePressed
                                 : mouse.containsMouse || parent.current ? Theme.colors.surfaceSelected
                                 : Theme.colors.surface
                            border.width: parent.current ? 1 : 0
                            border.color: Theme.colors.textLink
                        }

                        Item {
                            id: iconSlot
                            x: 32
                            width: 32
                            height: 32
                            anchors.verticalCenter: parent.verticalCenter
                            Icon {
                                visible: isFolder
                                anchors.centerIn: parent
                                name: "octicons/file-directory-fill-24"
                                size: 26
                                color: "#007AFF"
                            }
                            FileIcon {
                                visible: !isFolder
                                anchors.centerIn: parent
                                fileName: title
                                size: kind === "change" ? 32 : 29
                            }
                        }
                        Column {
                            anchors { left: iconSlot.right; leftMargin: 12; right: mark.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            UiText {
                                width: parent.width
                                text: title
                                textFormat: Text.PlainText
                                size: 15
                                color: Theme.colors.text
                            }
                            UiText {
                                width: parent.width
                                text: subtitle
                                textFormat: Text.PlainText
                                size: 13
                                color: Theme.colors.textSecondary
                            }
                        }
                        Icon {
                            id: mark
                            objectName: "statusMark"
                            visible: kind === "change"
                            anchors { right: parent.right; rightMargin: 32; verticalCenter: parent.verticalCenter }
                            name: kind === "change" ? FileIcons.statusIcon(changeStatus) : ""
                            size: 16
                            color: FileIcons.statusColour(changeStatus, Theme.dark)
                        }
                        Rectangle {
                            visible: !groupLast
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 76; rightMargin: 16 }
                            height: 1
                            color: Theme.colors.divider
                        }
                        MouseArea {
                            id: mouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: screen.open(fullPath)
                        }
                    }
                }
            }
        }
    }
}
