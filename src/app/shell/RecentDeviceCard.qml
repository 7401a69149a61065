import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A saved device that is not one of the account's: its thumbnail with the route and address, and
// its name. The whole card connects.
TapScale {
    id: root

    required property var entry
    signal connectRequested()

    interactive: true
    pressedScale: 0.98
    accessibleName: entry.name
    implicitHeight: card.implicitHeight
    onTapped: root.connectRequested()

    QvCard {
        id: card
        width: root.width
        height: root.height
        padding: 10
        implicitHeight: body.implicitHeight + 20

        Column {
            id: body
            width: root.width - 20
            spacing: 8
            Item {
                width: parent.width
                height: width * 9 / 16
                DeviceWallpaperHero {
                    width: parent.width
                    height: parent.height
                    device: root.entry.device
                    radius: 10
                    flightFromRadius: 10
                    enableHero: root.entry.wallpaperTag
                }
                RecentThumbOverlay {
                    anchors.fill: parent
                    entry: root.entry
                    onConnectRequested: root.connectRequested()
                }
            }
            Item {
                width: parent.width
                height: 22
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - chip.width - 8
                    elide: Text.ElideRight
                    text: root.entry.name
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(13, 600)
                    color: AppTheme.colors.textPrimary
                }
                MicroBadge { id: chip; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: "连接" }
            }
        }
    }
}
