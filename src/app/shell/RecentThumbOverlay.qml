import QtQuick
import Quorvane.Design

// What a recent device's thumbnail shows over the picture: the route, the address and the capsule
// that connects, in a fixed dark palette as on a remote screen.
Item {
    id: root

    required property var entry
    signal connectRequested()

    Rectangle {
        x: 8
        y: 8
        width: routeRow.implicitWidth + 14
        height: 20
        radius: 10
        color: "#B3101014"
        Row {
            id: routeRow
            x: 7
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            QvPulseDot { anchors.verticalCenter: parent.verticalCenter; active: root.entry.online; size: 6 }
            Text { text: root.entry.isP2p ? "P2P" : "局域网"; textFormat: Text.PlainText; font: AppTheme.textFont(10.5, 600); color: "#F4F4F6" }
        }
    }
    QvIcon {
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        width: 14
        height: 14
        name: root.entry.isP2p ? "globe2" : "router"
        color: "#E4E4E7"
    }
    Rectangle {
        x: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: Math.min(subtitle.implicitWidth + 14, parent.width - (capsule.visible ? capsule.width + 24 : 16))
        height: 20
        radius: 6
        color: "#B3101014"
        Text {
            id: subtitle
            x: 7
            width: parent.width - 14
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: root.entry.subtitle
            textFormat: Text.PlainText
            font: AppTheme.monoStyle(10, 500)
            color: "#F4F4F6"
        }
    }
    QvSessionCapsule {
        id: capsule
        visible: root.entry.capsuleTag && root.entry.capsuleId !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        heroTag: visible ? QvCapsuleLook.heroTagFor(root.entry.capsuleId) : ""
        online: true
        idleLabel: "连接"
        tappable: true
        onTapped: root.connectRequested()
    }
}
