import QtQuick
import Quorvane.Design

// "在线" with a breathing green dot, or "离线" with a still grey one, on a dark pill.
Item {
    id: root

    property bool online: false

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#BB09090B"
        border.color: Qt.rgba(1, 1, 1, 28 / 255)
        border.width: 0.7
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        QvPulseDot {
            anchors.verticalCenter: parent.verticalCenter
            active: root.online
            activeColor: AppTheme.colors.success
            inactiveColor: "#FF9CA3AF"
            size: 6
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.online ? "在线" : "离线"
            textFormat: Text.PlainText
            font: AppTheme.textFont(10, 600)
            color: "white"
            lineHeight: 1.1
        }
    }
}
