import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Shell
import Tandry.Frame

ApplicationWindow {
    id: window
    objectName: windowConfig.label
    title: windowConfig.title
    width: windowConfig.width
    height: windowConfig.height
    minimumWidth: windowConfig.minWidth
    minimumHeight: windowConfig.minHeight
    visible: true

    menuBar: AppMenuBar {
        window: window
        productName: windowConfig.productName
        onAboutRequested: about.open()
    }

    AboutDialog {
        id: about
        productName: windowConfig.productName
        version: windowConfig.version
    }

    AppFrame {
        objectName: "appFrame"
        anchors.fill: parent
        client: appClient
    }
}
