import QtQuick
import Tandry.Frame

// Where the voice assistant's status bar sits in the main view: above the phone tabs ("full") and under the
// sidebar's segments ("sidebar"). Empty and without height while no voice conversation runs. The bar itself is
// the voice module's; it is given this slot's `variant` and the `client`.
Item {
    id: slot

    property var client: null
    property string variant: "full"
    readonly property string realtimeStatus: client && client.storage ? client.storage.realtimeStatus || "" : ""
    readonly property string source: VoiceBarRules.source(realtimeStatus)
    readonly property var bar: loader.item

    objectName: "voiceBarSlot"
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    visible: loader.item !== null

    // Emptied by going inactive, never by an empty source: a loader told "" before it is complete (while the
    // main view is still being built in the background) tries to load that empty address.
    Loader { id: loader; width: slot.width; active: slot.source !== "" }

    onSourceChanged: show()
    Component.onCompleted: show()
    function show() {
        if (source !== "")
            loader.setSource(source, { variant: slot.variant, client: slot.client })
    }
}
