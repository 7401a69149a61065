import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A device saved on this computer: name, favourite and remove buttons, its code or address, and the
// connect and edit buttons.
QvSquircle {
    id: root

    property var device: ({})

    signal connect()
    signal edit()
    signal favorite()
    signal remove()

    implicitHeight: column.implicitHeight + 28
    height: implicitHeight
    radius: 14
    color: AppTheme.colors.surface
    borderColor: AppTheme.colors.hairline
    borderWidth: AppTheme.hairline

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Item {
            width: parent.width
            height: 24
            Rectangle { width: 7; height: 7; radius: 3.5; anchors.verticalCenter: parent.verticalCenter; color: root.device.isP2p ? AppTheme.colors.secondary : AppTheme.colors.success }
            Text {
                objectName: "savedName"
                x: 15
                width: parent.width - x - 56
                anchors.verticalCenter: parent.verticalCenter
                text: root.device.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: AppTheme.textFont(14, 700)
                color: AppTheme.colors.textPrimary
            }
            TapScale {
                objectName: "favoriteButton"
                x: parent.width - 52
                width: 24
                height: 24
                interactive: true
                accessibleName: "收藏"
                onTapped: root.favorite()
                Text {
                    anchors.centerIn: parent
                    text: root.device.favorite ? "★" : "☆"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(15, 400)
                    color: root.device.favorite ? AppTheme.colors.secondary : AppTheme.colors.textSecondary
                }
            }
            TapScale {
                objectName: "removeSavedButton"
                x: parent.width - 24
                width: 24
                height: 24
                interactive: true
                accessibleName: "移除"
                onTapped: root.remove()
                QvIcon { anchors.centerIn: parent; width: 12; height: 12; name: "x-lg"; color: AppTheme.colors.textSecondary }
            }
        }
        Text { width: parent.width; text: root.device.subtitle; textFormat: Text.PlainText; elide: Text.ElideRight; font: AppTheme.monoStyle(12, 500); color: AppTheme.colors.textSecondary }
        Row {
            width: parent.width
            spacing: 8
            ShellButton {
                objectName: "savedConnect"
                width: (parent.width - 8) * 2 / 3
                height: 36
                label: root.device.connectLabel
                pressScale: 0.98
                onTapped: root.connect()
            }
            ShellButton {
                objectName: "savedEdit"
                width: (parent.width - 8) / 3
                height: 36
                kind: "outlined"
                label: "编辑"
                onTapped: root.edit()
            }
        }
    }
}
