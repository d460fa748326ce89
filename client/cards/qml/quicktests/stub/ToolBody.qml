import QtQuick

// A stand-in for the tool views' body: it handles only "Deploy", so that the cards' choice between a
// specialised body and the generic input and output can be seen.
Item {
    property var tool: null
    property var metadata: null
    property string sessionId
    property string messageId
    property var children: []
    property var client: null
    property bool fullView: false
    readonly property bool handled: tool !== null && tool !== undefined && tool.name === "Deploy"

    implicitHeight: 24
    Text {
        objectName: "stubBody"
        text: "specialised " + (parent.tool ? parent.tool.name : "")
    }
}
