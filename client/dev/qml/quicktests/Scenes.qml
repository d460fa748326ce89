import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Dev

// The developer screens under a header like the frame's: the index, the test screen before and after a run,
// the log viewer, device info, build constants and the demos.
Rectangle {
    id: root

    property string scene: "idle"
    property string themeId: "light"
    property var client: null
    readonly property var titles: ({
        index: "Developer Tools", idle: "Unit Tests", ran: "Unit Tests", logs: "Logs", device: "Device Info",
        constants: "Build Constants", configured: "Build Constants", list: "List Components Demo", typography: "Typography", colors: "Colors",
        messages: "Message Demos", inverted: "Inverted List Test", tools: "Tool Views Demo",
        shimmer: "Shimmer View Demo", multi: "Multi Text Input", inputs: "Input Styles", modal: "Modal System",
        styles: "Styles Demo", qr: "QR Code Test", todo: "Todo Demo"
    })
    readonly property var files: ({
        index: "DevToolsScreen", idle: "TestsScreen", ran: "TestsScreen", logs: "LogsScreen", device: "DeviceInfoScreen",
        constants: "BuildConstantsScreen", configured: "BuildConstantsScreen", list: "ListDemoScreen", typography: "TypographyScreen", colors: "ColorsScreen",
        messages: "MessagesDemoScreen", inverted: "InvertedListScreen", tools: "ToolsDemoScreen",
        shimmer: "ShimmerDemoScreen", multi: "MultiTextInputScreen", inputs: "InputStylesScreen", modal: "ModalDemoScreen",
        styles: "StylesDemoScreen", qr: "QrTestScreen", todo: "TodoDemoScreen"
    })
    property Item screen: null
    readonly property bool ready: screen !== null && (scene !== "ran" || (screen.model.total > 0 && !screen.model.running))

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: {
        Theme.applyThemeChoice(themeId, "default")
        screen = Qt.createQmlObject("import Tandry.Dev\n" + files[scene] + " {}", holder, scene)
        screen.anchors.fill = holder
        if (scene === "ran")
            screen.model.runAll()
        if (scene === "configured")
            screen.model.appConfig = {
                postHogKey: "phc_live_key",
                serverUrl: "http://dev:hunter2@127.0.0.1:8787/ingest?project=tandry&access_token=tok_local"
            }
        if (scene === "inverted")
            screen.list.model.append({ text: "Hello! This list grows from the bottom.", at: "12:00" })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header { Layout.fillWidth: true; headerShadowVisible: false; title: root.titles[root.scene] || "" }
        Item { id: holder; Layout.fillWidth: true; Layout.fillHeight: true }
    }
}
