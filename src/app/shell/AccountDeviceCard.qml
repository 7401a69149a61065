import QtQuick
import Quorvane.Design
import Quorvane.Shell

// One computer of the account: its wallpaper with the session capsule, its name, code and
// graphics, and the button that connects without a password while it is online.
QvCard {
    id: root

    required property var entry
    signal connectRequested()

    padding: 12
    implicitHeight: body.implicitHeight + 24
    borderColor: entry.isSelf ? AppTheme.colors.borderAccent
                              : entry.online ? AppTheme.withAlpha(AppTheme.colors.success, 0.35) : AppTheme.colors.border

    Column {
        id: body
        width: root.width - 24
        spacing: 8

        TapScale {
            width: parent.width
            height: width * 9 / 16
            interactive: root.entry.canConnect
            pressedScale: 0.985
            onTapped: root.connectRequested()
            DeviceWallpaperHero {
                width: parent.width
                height: parent.height
                device: root.entry.device
                radius: 11
                flightFromRadius: 11
                showStatus: true
                enableHero: root.entry.wallpaperTag
            }
            QvSessionCapsule {
                visible: !root.entry.isSelf
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                scale: Math.min(1, (parent.width - 16) / Math.max(1, implicitWidth))
                heroTag: root.entry.capsuleTag ? QvCapsuleLook.heroTagFor(root.entry.capsuleId) : ""
                online: root.entry.online
                idleLabel: root.entry.online ? "进入桌面" : "离线"
                expanded: true
                tappable: root.entry.online
                onTapped: root.connectRequested()
            }
        }
        Row {
            width: parent.width
            spacing: 7
            QvPulseDot { anchors.verticalCenter: parent.verticalCenter; active: root.entry.online; size: 7 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 14 - badge.width - 14
                elide: Text.ElideRight
                text: root.entry.name
                textFormat: Text.PlainText
                font: AppTheme.textFont(13.5, 600)
                color: AppTheme.colors.textPrimary
            }
            MicroBadge { id: badge; anchors.verticalCenter: parent.verticalCenter; text: root.entry.badge; accent: root.entry.isSelf }
        }
        Text { text: root.entry.idLine; textFormat: Text.PlainText; font: AppTheme.monoStyle(11.5, 500); color: AppTheme.colors.textSoft }
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: root.entry.caption
            textFormat: Text.PlainText
            font: AppTheme.textFont(11.5, 400)
            color: AppTheme.colors.textSecondary
        }
        ShellButton {
            objectName: "accountConnect"
            width: parent.width
            height: 34
            kind: root.entry.canConnect ? "filled" : "outlined"
            label: root.entry.button
            enabled: root.entry.canConnect
            onTapped: root.connectRequested()
        }
    }
}
