import QtQuick
import Tandry.Ui

// The header the app stack puts above every route, built from the route's options; nothing when the
// route hides it. headerLeft / headerRight components in the options replace the default slots; a
// headerTitle component makes the title element and is handed the route's name and the tint.
Loader {
    id: stackHeader

    property var options: ({})
    property bool canGoBack: false
    property bool tablet: false
    property int depth: 1
    property string routeName
    readonly property var spec: UiRules.createHeader(options, canGoBack, tablet, depth)
    signal backRequested()

    active: spec.shown === true
    sourceComponent: Header {
        title: stackHeader.spec.title || ""
        tint: stackHeader.spec.tint || "#000000"
        subtitle: stackHeader.spec.subtitle || ""
        headerShadowVisible: stackHeader.spec.shadowVisible === true
        headerTransparent: stackHeader.spec.transparent === true
        canGoBack: stackHeader.canGoBack
        headerLeft: stackHeader.options.headerLeft
                    ? stackHeader.options.headerLeft
                    : (stackHeader.spec.backArrow ? backArrow : null)
        headerRight: stackHeader.options.headerRight || null
        titleItem: Loader {
            active: stackHeader.spec.customTitle === true
            visible: active
            width: parent ? parent.width : 0
            sourceComponent: active ? stackHeader.options.headerTitle : null
            onLoaded: {
                if ("routeName" in item)
                    item.routeName = Qt.binding(() => stackHeader.routeName)
                if ("tint" in item)
                    item.tint = Qt.binding(() => stackHeader.spec.tint || "#000000")
            }
        }
    }
    Component {
        id: backArrow
        BackButton { objectName: "headerBack"; tint: stackHeader.spec.tint; onClicked: stackHeader.backRequested() }
    }
}
