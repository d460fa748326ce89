import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// What the home route shows signed out: the logo, what Tandry is, "Login with mobile app" and "Create
// account". A window taller than wide stacks everything in one column; a wider one puts the logo beside the
// texts and buttons.
Rectangle {
    id: welcome

    property var client: null
    readonly property bool landscape: width > height
    readonly property bool creating: client ? client.creatingAccount === true : false
    readonly property string logo: [
        "████████╗ █████╗ ███╗   ██╗██████╗ ██████╗ ██╗   ██╗",
        "╚══██╔══╝██╔══██╗████╗  ██║██╔══██╗██╔══██╗╚██╗ ██╔╝",
        "   ██║   ███████║██╔██╗ ██║██║  ██║██████╔╝ ╚████╔╝ ",
        "   ██║   ██╔══██║██║╚██╗██║██║  ██║██╔══██╗  ╚██╔╝  ",
        "   ██║   ██║  ██║██║ ╚████║██████╔╝██║  ██║   ██║   ",
        "   ╚═╝   ╚═╝  ╚═╝╚═╝  ╚═══╝╚═════╝ ╚═╝  ╚═╝   ╚═╝   "].join("\n")

    objectName: "welcomeScreen"
    color: Theme.colors.groupped.background

    Header {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        headerShadowVisible: false
        headerLeft: Component {
            Image { source: "qrc:/tandry/frame/128x128.png"; width: 24; height: 24; sourceSize: Qt.size(48, 48) }
        }
        titleItem: Column {
            width: parent ? parent.width : 0
            UiText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Translations.t("sidebar.sessionsTitle")
                face: Typography.header
                size: 17
                color: Theme.colors.header.tint
            }
            UiText {
                objectName: "customServer"
                visible: text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                text: welcome.client ? welcome.client.customServer : ""
                size: 12
                color: Theme.colors.textSecondary
            }
            StatusLine {
                visible: !(welcome.client && welcome.client.customServer) && known
                anchors.horizontalCenter: parent.horizontalCenter
                status: welcome.client && welcome.client.storage ? welcome.client.storage.socketStatus : ""
            }
        }
        headerRight: Component {
            IconButton {
                objectName: "serverButton"
                width: 24; height: 24
                icon: "ionicons/server-outline"
                name: "Server"
                hitSlop: 10
                onClicked: welcome.client.navigator.push("/server")
            }
        }
    }

    Component {
        id: logoBlock
        UiText {
            useDefaultTypography: false
            text: welcome.logo
            font.family: "DejaVu Sans Mono"
            font.pixelSize: 10
            lineHeightMode: Text.FixedHeight
            lineHeight: 12
            color: Theme.colors.text
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Component {
        id: texts
        ColumnLayout {
            spacing: 14
            UiText {
                text: Translations.t("welcome.title")
                face: Typography.defaultFace("semiBold")
                size: 24
                color: Theme.colors.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            UiText {
                text: Translations.t("welcome.subtitle")
                size: 18
                color: Theme.colors.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.bottomMargin: 16
            }
            RoundButton {
                objectName: "loginWithMobileApp"
                title: Translations.t("welcome.loginWithMobileApp")
                size: "large"
                Layout.preferredWidth: 280
                Layout.alignment: Qt.AlignHCenter
                onPressed: {
                    if (welcome.client && welcome.client.analytics)
                        welcome.client.analytics.capture("account_restored", {})
                    welcome.client.navigator.push("/restore")
                }
            }
            RoundButton {
                objectName: "createAccount"
                title: Translations.t("welcome.createAccount")
                size: "normal"
                display: "inverted"
                loading: welcome.creating
                Layout.alignment: Qt.AlignHCenter
                onPressed: if (welcome.client && !welcome.creating) welcome.client.createAccount()
            }
            // Why the last press made no account, when it was refused.
            UiText {
                objectName: "accountRefusal"
                visible: text !== ""
                text: welcome.client && welcome.client.accountRefusal ? welcome.client.accountRefusal : ""
                size: 14
                color: Theme.colors.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    // Portrait: one centred column.
    ColumnLayout {
        visible: !welcome.landscape
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        spacing: 32
        Item { Layout.fillHeight: true }
        Loader { active: !welcome.landscape; sourceComponent: logoBlock; Layout.alignment: Qt.AlignHCenter }
        Loader { active: !welcome.landscape; sourceComponent: texts; Layout.fillWidth: true; Layout.maximumWidth: 480; Layout.alignment: Qt.AlignHCenter }
        Item { Layout.fillHeight: true }
    }

    // Landscape: two halves within 800 points.
    RowLayout {
        visible: welcome.landscape
        width: Math.min(parent.width - 96, 800)
        anchors { top: header.bottom; bottom: parent.bottom; bottomMargin: 24; horizontalCenter: parent.horizontalCenter }
        spacing: 48
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            Loader { active: welcome.landscape; anchors.centerIn: parent; sourceComponent: logoBlock }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            Loader { active: welcome.landscape; anchors.centerIn: parent; width: parent.width; sourceComponent: texts }
        }
    }
}
