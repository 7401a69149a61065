import QtQuick
import Quorvane.Design

// Announces files dragged over the session window. It lets every pointer event through.
Item {
    id: root

    property string title: ""

    Rectangle {
        anchors.fill: parent
        color: "#B3050608"
    }

    QvSquircle {
        anchors.centerIn: parent
        width: Math.max(column.implicitWidth + 56, 320)
        height: column.implicitHeight + 44
        radius: 20
        color: "#E6101218"
        borderColor: "#9960A5FA"
        borderWidth: 1.5

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 10

            QvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 44
                height: 44
                name: "cloud-arrow-up"
                color: "#FF93C5FD"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.title
                textFormat: Text.PlainText
                font: AppTheme.textFont(16, 600)
                color: "#FFF4F4F6"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "后台多路直传 · 不影响当前远控画面帧率"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12, 500)
                color: "#AAFFFFFF"
            }
        }
    }
}
