import QtQuick

// A compiled-in SVG icon ("ionicons/add", "octicons/person-24", "app"...) tinted with one colour.
Image {
    id: icon

    property string name
    property color color: "black"
    property int size: 24

    width: size
    height: size
    sourceSize: Qt.size(size * 2, size * 2)
    source: name === "" ? "" : "image://tandry-icon/" + name + "/" + color
    fillMode: Image.PreserveAspectFit
    smooth: true
}
