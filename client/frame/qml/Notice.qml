import QtQuick
import QtQuick.Layouts
import Tandry.Ui

// A centred icon, title, message and optional action: the frame's fallback screens and empty states.
Item {
    id: notice

    property string icon: "ionicons/sparkles-outline"
    property string title
    property string message
    property string actionTitle
    signal action()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(notice.width - 48, 420)
        spacing: 12

        Icon { name: notice.icon; color: Theme.colors.textSecondary; size: 56; Layout.alignment: Qt.AlignHCenter }
        UiText {
            objectName: "noticeTitle"
            text: notice.title
            face: Typography.defaultFace("semiBold")
            size: 20
            color: Theme.colors.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        UiText {
            visible: text !== ""
            text: notice.message
            size: 15
            color: Theme.colors.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RoundButton {
            visible: notice.actionTitle !== ""
            title: notice.actionTitle
            size: "normal"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            onPressed: notice.action()
        }
    }
}
