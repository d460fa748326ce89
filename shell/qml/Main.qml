import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Shell
import Tandry.Frame
import Tandry.Ui
import Tandry.Cards

ApplicationWindow {
    id: window
    objectName: windowConfig.label
    title: windowConfig.title
    width: windowConfig.width
    height: windowConfig.height
    minimumWidth: windowConfig.minWidth
    minimumHeight: windowConfig.minHeight
    visible: true
    // The stored theme paints the window before any view draws on it.
    color: Theme.rootBackground

    // The controls the shell borrows from Qt Quick (the menu bar, its menus) follow the theme too.
    palette {
        window: Theme.rootBackground
        windowText: Theme.colors.text
        base: Theme.colors.surface
        alternateBase: Theme.colors.surfaceHigh
        text: Theme.colors.text
        button: Theme.colors.surfaceHigh
        buttonText: Theme.colors.text
        highlight: Theme.colors.surfaceSelected
        highlightedText: Theme.colors.text
        placeholderText: Theme.colors.textSecondary
        toolTipBase: Theme.colors.surfaceHighest
        toolTipText: Theme.colors.text
        light: Theme.colors.surfaceHighest
        midlight: Theme.colors.surfaceHigh
        mid: Theme.colors.divider
        dark: Theme.colors.divider
        shadow: Theme.colors.shadow.color
        brightText: Theme.colors.text
        link: Theme.colors.textLink
    }

    menuBar: AppMenuBar {
        window: window
        productName: windowConfig.productName
        client: appClient
        frame: appFrame
        onAboutRequested: {
            about.active = true
            about.item.open()
        }
    }

    // The about panel is made the first time it is asked for, not before the first frame.
    Loader {
        id: about
        anchors.fill: parent
        active: false
        sourceComponent: AboutDialog {
            productName: windowConfig.productName
            version: windowConfig.version
        }
    }

    AppFrame {
        id: appFrame
        objectName: "appFrame"
        anchors.fill: parent
        client: appClient
    }

    // The one image viewer, over everything the frame shows. It is made when an image is first opened, so that
    // the file dialogs' module it imports is not loaded before the first frame.
    Loader {
        id: imageViewer
        anchors.fill: parent
        active: false
        // The Loader is a focus scope: the open viewer only gets the keys (Escape) while the scope has them too.
        focus: ImageViewer.source !== ""
        source: "qrc:/qt/qml/Tandry/Cards/ImageViewerHost.qml"
        Connections {
            target: ImageViewer
            function onSourceChanged() { imageViewer.active = true }
        }
    }
}
