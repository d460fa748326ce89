import QtQuick
import Tandry.Ui

// The layer of one alert, prompt or custom dialog in the modal host: the backdrop and the dialog's content.
// Made by the host as the dialog opens, so that none of the dialogs is compiled before one is shown.
BaseModal {
    id: dialogLayer

    // The host's popup that holds this layer: the dialog's description and whether it is on top.
    required property QtObject entry

    objectName: "modalLayer"
    onBackdropPressed: Modal.pressBackdrop()

    Loader {
        focus: true
        sourceComponent: dialogLayer.entry.config.type === "prompt" ? promptCard
                       : dialogLayer.entry.config.type === "custom" ? customContent : alertCard
    }

    Component { id: alertCard; AlertDialog { config: dialogLayer.entry.config } }
    Component { id: promptCard; PromptDialog { config: dialogLayer.entry.config; onTop: dialogLayer.entry.isTop } }
    Component {
        id: customContent
        Loader {
            id: custom
            focus: true
            source: dialogLayer.entry.config.component || ""
            onLoaded: {
                const props = dialogLayer.entry.config.props || {}
                for (const key in props)
                    if (key in item)
                        item[key] = props[key]
            }
            // The content closes itself with a `closed()` signal: its own dialog goes, whichever is on top.
            Connections {
                target: custom.item
                ignoreUnknownSignals: true
                function onClosed() { Modal.hide(dialogLayer.entry.config.id) }
            }
        }
    }
}
