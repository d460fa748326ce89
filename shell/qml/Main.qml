import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Shell
import Tandry.Frame
import Tandry.Ui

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
            if (!about.item)
                about.setSource("qrc:/qt/qml/Tandry/Shell/AboutDialog.qml",
                                { productName: windowConfig.productName, version: windowConfig.version })
            about.item.open()
        }
    }

    // The about panel is made (and its file compiled) the first time it is asked for, not before the first frame.
    Loader {
        id: about
        anchors.fill: parent
    }

    AppFrame {
        id: appFrame
        objectName: "appFrame"
        anchors.fill: parent
        client: appClient
    }

    // The one image viewer, over everything the frame shows. Its slot (and with it the cards' module) loads once
    // the first frame is out, in the background: no image can be opened before, and the viewer itself is made
    // when an image is first opened.
    Loader {
        id: imageViewer
        anchors.fill: parent
        active: false
        asynchronous: true
        // The Loader is a focus scope: the open viewer only gets the keys (Escape) while the scope has them too.
        focus: item ? item.showing : false
        source: "qrc:/qt/qml/Tandry/Cards/ImageViewerSlot.qml"
    }
    Connections {
        target: window
        enabled: !imageViewer.active
        function onFrameSwapped() { imageViewer.active = true }
    }
}
