import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Tools
import Tandry.Markdown

// A Bash call on the message screen: the command and everything it printed, long lines scrolling sideways.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("BashViewFull", tool, metadata, messages)

    topPadding: 32
    bottomPadding: 64

    Flickable {
        id: scroller
        width: view.width
        height: commandView.height + (bar.needed ? 8 : 0)
        contentWidth: commandView.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: bar.needed
        clip: true
        QQC.ScrollBar.horizontal: HScrollBar { id: bar; needed: scroller.contentWidth > scroller.width + 1 }

        CommandView {
            id: commandView
            objectName: "commandView"
            width: Math.max(scroller.width, implicitWidth)
            height: implicitHeight
            fullWidth: true
            wrapOutput: false
            command: view.content.command
            stdout: view.content.stdout
            stderr: view.content.stderr
            error: view.content.error
            // A command still running has printed nothing yet; that is not "no output".
            hideEmptyOutput: view.content.running === true
        }
    }
}
