import QtQuick
import Tandry.Ui
import Tandry.Session

// The pictures the screenshot program takes: one scene at a time, in one theme.
Rectangle {
    id: root

    property string scene: "info"
    property string themeId: "light"
    property var fixture: null
    // True once the scene's content has loaded.
    readonly property bool ready: loader.item !== null && loader.item.sceneReady === true

    width: 1000
    height: 720
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.scene === "info" || root.scene === "info-sharing" || root.scene === "info-end" ? ownerInfo
                       : root.scene === "info-guest" ? guestInfo
                       : root.scene === "join" ? joinScene
                       : root.scene === "join-invalid" ? invalidJoinScene
                       : historyScene
    }

    Component {
        id: ownerInfo
        SessionInfoScreen {
            readonly property bool sceneReady: model.shareListLoaded
            client: root.fixture.owner
            routeParams: ({ id: root.fixture.sessionId })
            // The sharing part of the screen, scrolled into view.
            onSceneReadyChanged: if (sceneReady && root.scene !== "info") scrollTimer.start()
            Timer {
                id: scrollTimer
                interval: 50
                onTriggered: {
                    let list = null
                    for (let i = 0; i < parent.children.length; ++i)
                        if (parent.children[i].objectName === "infoList")
                            list = parent.children[i]
                    // The sharing part, or (info-end) the metadata, agent state and activity at the end.
                    const target = root.scene === "info-end" ? list.contentHeight : 560
                    list.contentY = Math.max(0, Math.min(list.contentHeight - list.height, target))
                }
            }
        }
    }
    Component {
        id: guestInfo
        SessionInfoScreen {
            id: guestScreen
            readonly property bool sceneReady: model.state === "ready" && scrolled
            property bool scrolled: false
            client: root.fixture.guest
            routeParams: ({ id: root.fixture.sessionId })
            // The guest's sharing part, scrolled into view.
            Timer {
                running: guestScreen.model.state === "ready"
                interval: 50
                onTriggered: {
                    for (let i = 0; i < guestScreen.children.length; ++i) {
                        const list = guestScreen.children[i]
                        if (list.objectName === "infoList")
                            list.contentY = Math.max(0, Math.min(list.contentHeight - list.height, 560))
                    }
                    guestScreen.scrolled = true
                }
            }
        }
    }
    Component {
        id: joinScene
        JoinSessionScreen {
            readonly property bool sceneReady: model.state === "preview"
            // Without a navigator the link stays where it is.
            client: ({ sync: root.fixture.guest.sync })
            routeParams: root.fixture.linkAddress
        }
    }
    Component {
        id: invalidJoinScene
        JoinSessionScreen {
            readonly property bool sceneReady: model.state === "invalid"
            client: null
            routeParams: ({})
        }
    }
    Component {
        id: historyScene
        SessionHistoryScreen {
            readonly property bool sceneReady: !model.empty
            client: root.fixture.history
        }
    }
}
