import QtQuick
import Tandry.Ui
import Tandry.Tools

// The pictures the screenshot program takes: one tool view at a time in a card, or the message screen, in one
// theme.
Rectangle {
    id: root

    property string scene: "edit"
    property string themeId: "light"
    property var client: null
    readonly property var entry: client ? client.caseNamed(scene) : ({})
    readonly property bool isScreen: entry.screen === true
    // True once the scene's content is drawn.
    readonly property bool ready: isScreen ? screenLoader.item !== null && screenLoader.item.model.found
                                             && screenLoader.item.bodyReady
                                           : body.implicitHeight > 0

    width: 1000
    height: 720
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    // A tool card as the session screen draws it: a header, then the view with 12 points of padding.
    Rectangle {
        id: card
        visible: !root.isScreen
        x: (root.width - width) / 2
        y: 24
        width: Math.min(root.width - 16, Typography.maxWidth - 16)
        height: header.height + body.implicitHeight + 20
        radius: 8
        color: Theme.colors.surfaceHigh
        clip: true
        Rectangle {
            id: header
            width: parent.width
            height: 48
            color: Theme.colors.surfaceHighest
            radius: 8
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 8; color: parent.color }
            UiText {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24
                text: root.entry.title || (root.entry.tool ? root.entry.tool.name : "")
                textFormat: Text.PlainText
                size: 14
                weight: Font.Medium
                elide: Text.ElideRight
            }
        }
        ToolBody {
            id: body
            x: 12
            y: header.height + 8
            width: parent.width - 24
            tool: root.isScreen ? ({}) : root.entry.tool
            children: root.entry.children || []
            metadata: root.entry.metadata || null
            fullView: false
            client: root.client
        }
    }

    // The message screen under the frame's header, which shows the screen's title and state.
    Header {
        id: screenHeader
        visible: root.isScreen
        width: root.width
        title: "Message"
        headerShadowVisible: false
        headerLeft: Component { Icon { name: "ionicons/arrow-back"; color: Theme.colors.header.tint; size: 20 } }
        titleItem: Loader {
            width: parent ? parent.width : 0
            visible: item !== null
            sourceComponent: screenLoader.item ? screenLoader.item.headerTitle : null
        }
        headerRight: screenLoader.item ? screenLoader.item.headerRight : null
    }

    Loader {
        id: screenLoader
        active: root.isScreen
        anchors.top: screenHeader.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: MessageScreen {
            client: root.client
            // A call completed without a result is told its end with an empty one.
            routeParams: ({ id: "shots", messageId: root.client.addToolCall("shots", root.entry.tool.name,
                                                                              root.entry.tool.input,
                                                                              root.entry.tool.result !== undefined
                                                                              ? root.entry.tool.result
                                                                              : (root.entry.tool.state === "completed" ? "" : undefined),
                                                                              root.entry.tool.state === "error",
                                                                              root.entry.tool.description || "") })
        }
    }
}
