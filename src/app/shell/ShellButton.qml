import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A button of the shell's screens in the theme's button styles: filled (`primary`, radius 14,
// weight 600), outlined (on `fill` without an edge, radius 14, weight 500) or bare text (radius 12,
// weight 500), with an optional leading icon and a progress ring in place of its label while busy.
QvPressable {
    id: root

    property string label: ""
    property string iconName: ""
    property string kind: "filled"   // "filled", "outlined" or "text"
    property color fillColor: AppTheme.colors.primary
    property color inkColor: kind === "filled" ? AppTheme.colors.onPrimary : AppTheme.colors.textPrimary
    property real fontSize: 13
    property int fontWeight: kind === "filled" ? 600 : 500
    property real radius: kind === "text" ? 12 : 14
    property real horizontalPadding: kind === "text" ? 8 : 16
    property bool busy: false
    property real labelOpacity: 1
    property bool dimWhenDisabled: true

    interactive: enabled && !busy
    focusRadius: radius
    accessibleName: label
    pressScale: 0.97
    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: 36
    opacity: enabled || !dimWhenDisabled ? 1 : 0.55

    QvSquircle {
        objectName: "shellButtonFace"
        width: root.width
        height: root.height
        radius: root.radius
        visible: root.kind !== "text"
        color: root.kind === "filled" ? root.fillColor : AppTheme.colors.fill
    }

    Row {
        id: row
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        spacing: 6
        opacity: root.busy ? 0 : root.labelOpacity
        Behavior on opacity { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 150 } }

        QvIcon {
            visible: root.iconName !== ""
            width: root.fontSize + 2
            height: width
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            color: root.inkColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font: AppTheme.textFont(root.fontSize, root.fontWeight)
            color: root.inkColor
        }
    }

    BusyRing {
        anchors.centerIn: parent
        width: 18
        height: 18
        stroke: 2
        color: root.inkColor
        opacity: root.busy ? 1 : 0
        running: root.busy
        Behavior on opacity { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 150 } }
    }
}
