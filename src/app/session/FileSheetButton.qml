import QtQuick
import Quorvane.Design

// A button of the file browser: filled, outlined or bare text, with an optional leading icon.
QvPressable {
    id: root

    property string label: ""
    property string iconName: ""
    property string kind: "filled"   // "filled", "outlined" or "text"
    readonly property color inkColor: kind === "filled" ? AppTheme.colors.onPrimary
        : kind === "text" ? AppTheme.colors.primary : AppTheme.colors.textPrimary

    interactive: enabled
    accessibleName: label
    implicitWidth: row.implicitWidth + (kind === "text" ? 16 : 28)
    implicitHeight: 34
    opacity: enabled ? 1 : 0.5

    QvSquircle {
        width: root.width
        height: root.height
        radius: 10
        visible: root.kind !== "text"
        color: root.kind === "filled" ? AppTheme.colors.primary : AppTheme.colors.surface
        borderColor: root.kind === "outlined" ? AppTheme.colors.borderStrong : "transparent"
        borderWidth: AppTheme.hairline
    }

    Row {
        id: row
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        spacing: 6

        QvIcon {
            visible: root.iconName !== ""
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            color: root.inkColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font: AppTheme.textFont(13, 600)
            color: root.inkColor
        }
    }
}
