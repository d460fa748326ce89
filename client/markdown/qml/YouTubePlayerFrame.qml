import QtQuick
import QtWebEngine
import Tandry.Ui

// The video service's player page, as an embedded frame: without a border, playing at once, full screen
// allowed. Loaded only by a pressed player. Links the user follows out of the player open in the system
// browser rather than turning the little frame into a browser of its own.
WebEngineView {
    id: frame

    backgroundColor: "black"
    settings.playbackRequiresUserGesture: false
    settings.fullScreenSupportEnabled: true

    onFullScreenRequested: (request) => request.accept()
    onNewWindowRequested: (request) => Links.open(request.requestedUrl.toString())
    onNavigationRequested: (request) => {
        if (request.isMainFrame && request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation) {
            request.reject()
            Links.open(request.url.toString())
        }
    }
}
