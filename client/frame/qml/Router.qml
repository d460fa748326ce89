import QtQuick
import QtQuick.Controls
import Tandry.Ui

// The route stack: follows the navigator, one page per entry. Each route's screen file is compiled once,
// asynchronously, on first use and kept for the life of the program.
StackView {
    id: router

    property var client: null
    property bool tablet: false
    readonly property var navigator: client ? client.navigator : null
    property var components: ({})
    // Set just before a push or pop, so that the transition fits the route: modal screens rise from below.
    property bool modalTransition: false

    function componentFor(url) {
        let component = components[url]
        if (!component) {
            component = Qt.createComponent(url, Component.Asynchronous)
            components[url] = component
        }
        return component
    }

    function pageProperties(entry) {
        return { entry: entry, client: router.client, router: router, tablet: Qt.binding(() => router.tablet) }
    }

    function rebuild() {
        clear(StackView.Immediate)
        if (!navigator)
            return
        for (let i = 0; i < navigator.depth; ++i)
            push(pageComponent, pageProperties(navigator.entryAt(i)), StackView.Immediate)
    }

    function operationFor(entry) {
        modalTransition = entry.presentation === "modal"
        return entry.presentation === "none" || Theme.reducedMotion ? StackView.Immediate : StackView.PushTransition
    }

    Component { id: pageComponent; RoutePage {} }

    Connections {
        target: router.navigator
        function onPushed(entry) { router.push(pageComponent, router.pageProperties(entry), router.operationFor(entry)) }
        function onReplaced(entry) { router.replace(pageComponent, router.pageProperties(entry), StackView.Immediate) }
        function onPopped(count) {
            const top = router.currentItem
            router.modalTransition = top && top.entry && top.entry.presentation === "modal"
            const operation = top && top.entry && top.entry.presentation === "none" || Theme.reducedMotion
                              ? StackView.Immediate : StackView.PopTransition
            router.pop(router.get(router.depth - 1 - count, StackView.DontLoad), operation)
        }
        function onReset(entries) { router.rebuild() }
    }

    onNavigatorChanged: rebuild()
    Component.onCompleted: rebuild()

    pushEnter: Transition {
        NumberAnimation { property: router.modalTransition ? "y" : "x"; from: router.modalTransition ? 40 : 60; to: 0; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 }
    }
    pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: router.modalTransition ? 1 : 0.6; duration: 200 } }
    popEnter: Transition { NumberAnimation { property: "opacity"; from: 0.6; to: 1; duration: 200 } }
    popExit: Transition {
        NumberAnimation { property: router.modalTransition ? "y" : "x"; from: 0; to: router.modalTransition ? 40 : 60; duration: 180; easing.type: Easing.InCubic }
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180 }
    }
    replaceEnter: Transition {}
    replaceExit: Transition {}
}
