import QtQuick
import Quorvane.Design

// A small pill button of the session capsule's error state.
Item {
    id: root

    property string iconName: ""
    property string label: ""
    property bool primary: false

    signal tapped()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: root.tapped()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.primary ? "#FFF4F4F6" : "#1EFFFFFF"
        border.width: root.activeFocus ? 1.5 : 0
        border.color: "#99FFFFFF"
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        QvIcon {
            width: 12.5
            height: 12.5
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            color: root.primary ? "#FF0E0E12" : "#FFE4E4E7"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font: AppTheme.textFont(11.5, 600)
            color: root.primary ? "#FF0E0E12" : "#FFE4E4E7"
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Keys.onSpacePressed: root.tapped()
    Keys.onReturnPressed: root.tapped()
}
