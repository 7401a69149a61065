import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A computer of the account, on the Remote and Devices tabs: its wallpaper with an idle session
// capsule, its name, the tab's detail lines and the button that opens it without a password while
// it is online. The entry says what the tab shows; the two look properties below are where the tabs
// draw the card differently.
QvCard {
    id: root

    required property var entry
    // The Devices tab draws a rounder card with a taller button.
    property real buttonHeight: 34

    readonly property bool online: entry.online === true

    signal connectRequested()
    signal removeRequested()

    padding: 12
    implicitHeight: body.implicitHeight + 24
    borderColor: entry.isSelf ? AppTheme.colors.borderAccent
                              : online ? AppTheme.withAlpha(AppTheme.colors.success, 85 / 255) : AppTheme.colors.hairline

    Column {
        id: body
        width: root.width - 24
        spacing: 8

        TapScale {
            objectName: "accountPicture"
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
                flightToRadius: 0
                showStatus: true
                hovered: false
                enableHero: root.entry.wallpaperTag
            }
            QvSessionCapsule {
                visible: !root.entry.isSelf
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                scale: Math.min(1, (parent.width - 16) / Math.max(1, implicitWidth))
                heroTag: root.entry.capsuleTag
                online: root.online
                idleLabel: root.online ? "进入桌面" : "离线"
                expanded: true
                tappable: root.online
                onTapped: root.connectRequested()
            }
        }
        Item {
            width: parent.width
            height: 22
            Row {
                width: parent.width - (removeButton.visible ? removeButton.width + 6 : 0)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                QvPulseDot {
                    id: dot
                    visible: badge.visible
                    anchors.verticalCenter: parent.verticalCenter
                    active: root.online
                    size: 7
                }
                Text {
                    objectName: "accountName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (badge.visible ? dot.width + badge.width + 2 * parent.spacing : 0)
                    elide: Text.ElideRight
                    text: root.entry.name
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(14, 700)
                    color: AppTheme.colors.textPrimary
                }
                MicroBadge {
                    id: badge
                    visible: text !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.entry.badge
                    accent: root.entry.isSelf
                }
            }
            TapScale {
                id: removeButton
                objectName: "removeAccountDevice"
                visible: root.entry.removable
                anchors.right: parent.right
                width: 22
                height: 22
                interactive: visible
                accessibleName: "移除离线设备"
                onTapped: root.removeRequested()
                HoverHandler { id: removeHover }
                QvIcon { anchors.centerIn: parent; width: 12; height: 12; name: "x-lg"; color: AppTheme.colors.textSecondary }
                ToolTipText { shown: removeHover.hovered; text: "移除离线设备" }
            }
        }
        Repeater {
            model: root.entry.lines
            Text {
                required property var modelData
                width: body.width
                elide: Text.ElideRight
                text: modelData.text
                textFormat: Text.PlainText
                font: modelData.mono ? AppTheme.monoStyle(11.5, 500) : AppTheme.textFont(12, 400)
                color: AppTheme.colors.textSecondary
            }
        }
        ShellButton {
            objectName: "accountConnect"
            width: parent.width
            height: root.buttonHeight
            label: root.entry.button
            fillColor: root.entry.canConnect ? AppTheme.colors.primary : AppTheme.colors.fill
            inkColor: root.entry.canConnect ? AppTheme.colors.onPrimary : AppTheme.colors.textSecondary
            enabled: root.entry.canConnect
            dimWhenDisabled: false
            onTapped: root.connectRequested()
        }
    }
}
