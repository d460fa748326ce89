import QtQuick
import Tandry.Ui
import Tandry.Text

// /callback: the vendor's return comes to the sign-in screen's own loopback address in this program, so a
// /callback opened by itself carries no verifier of a flow started here.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    color: Theme.colors.groupped.background
    UiText {
        objectName: "callbackStatus"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: screen.routeParams.error !== undefined ? Translations.t("errors.oauthAuthorizationDenied")
                                                     : Translations.t("errors.webViewLoadFailed")
    }
}
