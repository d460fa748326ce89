import QtQuick
import Tandry.Ui
import Tandry.Text

// The "What's new" row while this device has not seen the newest release notes; it opens /changelog and marks
// them read a second later. (Downloaded client updates do not exist for this program.)
ItemGroup {
    id: banner

    property var client: null
    readonly property var changelog: client && client.changelog ? client.changelog : null

    objectName: "updateBanner"
    visible: changelog !== null && changelog.hasUnread

    ItemRow {
        title: Translations.t("updateBanner.whatsNew")
        subtitle: Translations.t("updateBanner.seeLatest")
        icon: "ionicons/sparkles-outline"
        pressable: true
        onPressed: {
            banner.client.navigator.push("/changelog")
            markLater.start()
        }
    }
    Timer { id: markLater; interval: 1000; onTriggered: if (banner.changelog) banner.changelog.markAsRead() }
}
