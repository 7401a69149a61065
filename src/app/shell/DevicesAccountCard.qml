import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A computer of the same account on the Devices tab: its wallpaper with an idle session capsule,
// name, details and the connect button. Only an online computer can be opened; an offline one can
// be removed.
QvSquircle {
    id: root

    property var device: ({})
    readonly property bool online: device.online === true

    signal connect()
    signal remove()

    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: AppTheme.colors.surface
    borderColor: online ? AppTheme.withAlpha(AppTheme.colors.success, 85 / 255) : AppTheme.colors.hairline
    borderWidth: AppTheme.hairline

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        TapScale {
            objectName: "accountPicture"
            width: parent.width
            height: width * 9 / 16
            interactive: root.online
            pressedScale: 0.985
            onTapped: root.connect()
            DeviceWallpaperHero {
                width: parent.width
                height: parent.height
                device: root.device
                radius: 11
                flightFromRadius: 11
                flightToRadius: 0
                showStatus: true
                hovered: false
                enableHero: root.device.heroTag !== ""
            }
            QvSessionCapsule {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                scale: Math.min(1, (parent.width - 16) / Math.max(1, implicitWidth))
                expanded: true
                online: root.online
                idleLabel: root.online ? "进入桌面" : "离线"
                heroTag: root.device.capsuleTag
                tappable: root.online
                onTapped: root.connect()
            }
        }

        Item {
            width: parent.width
            height: 22
            Text {
                objectName: "accountName"
                width: parent.width - (removeButton.visible ? removeButton.width + 6 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: root.device.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: AppTheme.textFont(14, 700)
                color: AppTheme.colors.textPrimary
            }
            TapScale {
                id: removeButton
                objectName: "removeAccountDevice"
                visible: !root.online
                anchors.right: parent.right
                width: 22
                height: 22
                interactive: visible
                accessibleName: "移除离线设备"
                onTapped: root.remove()
                HoverHandler { id: removeHover }
                QvIcon { anchors.centerIn: parent; width: 12; height: 12; name: "x-lg"; color: AppTheme.colors.textSecondary }
                ToolTipText { shown: removeHover.hovered; text: "移除离线设备" }
            }
        }
        Text { width: parent.width; text: root.device.detail; textFormat: Text.PlainText; elide: Text.ElideRight; font: AppTheme.textFont(12, 400); color: AppTheme.colors.textSecondary }
        Text { width: parent.width; text: root.device.identity; textFormat: Text.PlainText; elide: Text.ElideRight; font: AppTheme.monoStyle(11.5, 500); color: AppTheme.colors.textSecondary }
        ShellButton {
            objectName: "accountConnect"
            width: parent.width
            height: 36
            label: root.online ? "一键免密远控（自动选路）" : "设备当前离线"
            fillColor: root.online ? AppTheme.colors.primary : AppTheme.colors.fill
            inkColor: root.online ? AppTheme.colors.onPrimary : AppTheme.colors.textSecondary
            enabled: root.online
            dimWhenDisabled: false
            onTapped: root.connect()
        }
    }
}
