import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// One entry of the route stack: its header (unless the route hides it) and its screen, created from the
// router's cached component. A screen that fails to compile or to build shows the error screen instead.
Item {
    id: page

    property var entry: ({})
    property var client: null
    property var router: null
    property bool tablet: false
    property Item screenItem: null
    property string failure
    readonly property bool canGoBack: StackView.index > 0
    readonly property string headerTitle: {
        if (entry.titleFromScreen)
            return screenItem && screenItem.title !== undefined ? screenItem.title : ""
        if (entry.titleKey) {
            const text = Translations.t(entry.titleKey)
            return text && text !== entry.titleKey ? text : entry.title
        }
        return entry.title || ""
    }
    readonly property string backLabel: {
        const text = entry.backKey ? Translations.t(entry.backKey) : ""
        return text && text !== entry.backKey ? text : (entry.back || "")
    }

    objectName: "routePage:" + (entry.path || "")

    Rectangle { anchors.fill: parent; color: page.entry.path === "/" ? Theme.colors.groupped.background : Theme.colors.surface }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Header {
            id: header
            visible: page.entry.headerShown === true
            Layout.fillWidth: true
            title: page.headerTitle
            headerShadowVisible: false
            canGoBack: page.canGoBack
            headerLeft: page.canGoBack ? backComponent : null
            // A screen may add a subtitle, a drawn title and a right-hand button to its header.
            titleItem: Loader {
                width: parent ? parent.width : 0
                visible: item !== null
                sourceComponent: page.screenItem && page.screenItem.headerTitle ? page.screenItem.headerTitle : null
            }
            subtitle: page.screenItem && typeof page.screenItem.headerSubtitle === "string" ? page.screenItem.headerSubtitle : ""
            headerRight: page.screenItem && page.screenItem.headerRight ? page.screenItem.headerRight : null
        }
        Item {
            id: content
            objectName: "routeContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    Component {
        id: backComponent
        Item {
            implicitWidth: backRow.implicitWidth
            implicitHeight: 32
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: page.backLabel
            Keys.onReturnPressed: page.goBack()
            Keys.onEnterPressed: page.goBack()
            Keys.onSpacePressed: page.goBack()
            FocusRing { radius: 8 }
            RowLayout {
                id: backRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Icon { name: "ionicons/chevron-back"; color: Theme.colors.header.tint; size: 20 }
                UiText { text: page.backLabel; color: Theme.colors.header.tint; size: 15; visible: !page.tablet || text.length < 12 }
            }
            MouseArea { objectName: "headerBack"; anchors.fill: parent; anchors.margins: -8; cursorShape: Qt.PointingHandCursor; onClicked: page.goBack() }
        }
    }

    function goBack() {
        if (client && client.navigator)
            client.navigator.back()
    }

    function showFailure(message) {
        failure = message
        console.warn("route " + entry.path + ": " + message)
        if (entry.screen !== errorUrl)
            build(router.componentFor(errorUrl), { message: message })
    }

    readonly property string errorUrl: "qrc:/qt/qml/Tandry/Frame/ErrorScreen.qml"

    function build(component, extra) {
        const properties = { routeParams: entry.params || {}, client: client }
        for (const key in extra)
            properties[key] = extra[key]
        const incubator = component.incubateObject(content, properties)
        if (!incubator) {
            showFailure(component.errorString())
            return
        }
        pending = incubator
        const life = lifetime
        const self = page
        const settle = () => {
            if (!life.alive)
                return
            if (incubator.status === Component.Ready) {
                self.screenItem = incubator.object
                self.screenItem.anchors.fill = self.contentArea
            } else if (incubator.status === Component.Error) {
                if (component.url.toString() !== self.errorUrl)
                    self.showFailure("the screen could not be created")
            }
        }
        if (incubator.status === Component.Loading)
            incubator.onStatusChanged = settle
        else
            settle()
    }

    function load() {
        if (!router || !entry.screen)
            return
        const component = router.componentFor(entry.screen)
        const life = lifetime
        const self = page
        const proceed = () => {
            if (!life.alive)
                return
            if (component.status === Component.Ready)
                self.build(component, {})
            else if (component.status === Component.Error)
                self.showFailure(component.errorString())
        }
        if (component.status === Component.Loading)
            component.statusChanged.connect(function onStatus() {
                if (component.status === Component.Loading)
                    return
                component.statusChanged.disconnect(onStatus)
                proceed()
            })
        else
            proceed()
    }

    // A page popped while its screen is still being built drops the result instead of touching itself.
    property var lifetime: ({ alive: true })
    property var pending: null
    readonly property Item contentArea: content
    Component.onCompleted: load()
    Component.onDestruction: {
        lifetime.alive = false
        const incubator = pending
        if (incubator && incubator.status === Component.Loading)
            incubator.onStatusChanged = function(status) { if (status === Component.Ready) incubator.object.destroy() }
    }
}
