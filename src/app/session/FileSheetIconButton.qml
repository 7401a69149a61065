import QtQuick
import Quorvane.Design

// A round icon button of the file browser, with its tooltip under it while the pointer rests on it.
QvPressable {
    id: root

    property string iconName: ""
    property string tooltip: ""
    property color ink: AppTheme.colors.textSecondary

    interactive: enabled
    accessibleName: tooltip
    width: 32
    height: 32
    opacity: enabled ? 1 : 0.4

    Rectangle {
        width: root.width
        height: root.height
        radius: width / 2
        color: hover.hovered && root.enabled ? AppTheme.colors.fill : "transparent"
    }
    QvIcon {
        x: 8
        y: 8
        width: 16
        height: 16
        name: root.iconName
        color: root.ink
    }
    HoverHandler {
        id: hover
    }
    Timer {
        id: rest
        interval: 600
        running: hover.hovered && root.tooltip !== ""
    }
    QvSquircle {
        visible: hover.hovered && !rest.running && root.tooltip !== ""
        z: 10
        x: Math.min(0, root.width - width)
        y: root.height + 6
        width: tip.implicitWidth + 16
        height: tip.implicitHeight + 10
        radius: 8
        color: AppTheme.colors.contrast

        Text {
            id: tip
            anchors.centerIn: parent
            text: root.tooltip
            textFormat: Text.PlainText
            font: AppTheme.textFont(11.5, 500)
            color: AppTheme.colors.background
        }
    }
}
