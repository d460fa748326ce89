import QtQuick

// Stands in for a custom dialog in the tests: a field that takes the keyboard, and a close of its own.
Rectangle {
    property string label
    signal closed()
    objectName: "customPanel"
    implicitWidth: 240
    implicitHeight: 80
    color: "white"
    TextInput { objectName: "customField"; width: 200; height: 30; text: parent.label }
}
