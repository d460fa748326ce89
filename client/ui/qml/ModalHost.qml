import QtQuick
import Tandry.Ui

// Mounted once over the client's content: draws the top dialog of the stack. Escape dismisses it.
Item {
    id: host

    readonly property var current: Modal.top
    readonly property string topType: current.type || ""
    readonly property string presentation: current.presentation || ""

    anchors.fill: parent
    visible: topType !== ""
    z: 1000

    Component.onCompleted: Modal.mounted = true
    Component.onDestruction: Modal.mounted = false
    onCurrentChanged: if (topType !== "") focusCatcher.forceActiveFocus()

    Item {
        id: focusCatcher
        focus: true
        Keys.onEscapePressed: {
            if (host.presentation === "command-palette" && layerLoader.item)
                layerLoader.item.close()
            else
                Modal.dismiss()
        }
    }

    Loader {
        id: layerLoader
        anchors.fill: parent
        active: host.topType !== ""
        sourceComponent: host.presentation === "command-palette" ? paletteLayer : (host.topType !== "" ? layer : null)
    }

    Component {
        id: paletteLayer
        CommandPaletteModal {
            objectName: "paletteLayer"
            dialogId: host.current.id || ""
            component: host.current.component || ""
            props: host.current.props || ({})
        }
    }

    Component {
        id: layer
        BaseModal {
            objectName: "modalLayer"
            onBackdropPressed: Modal.pressBackdrop()
            Loader {
                sourceComponent: host.topType === "prompt" ? promptCard
                               : host.topType === "custom" ? customContent : alertCard
            }
        }
    }
    Component { id: alertCard; AlertDialog { config: host.current } }
    Component { id: promptCard; PromptDialog { config: host.current } }
    Component {
        id: customContent
        Loader {
            source: host.current.component || ""
            onLoaded: {
                const props = host.current.props || {}
                for (const key in props)
                    if (key in item)
                        item[key] = props[key]
            }
            Connections {
                target: parent.item
                ignoreUnknownSignals: true
                function onClosed() { Modal.hide(host.current.id) }
            }
        }
    }
}
