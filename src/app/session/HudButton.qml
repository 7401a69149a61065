import QtQuick
import Quorvane.Design

// A small text button of the session's HUD bar: plain, accent (a setting in force) or danger,
// where danger wins. Always enabled, without icon or tooltip.
TapScale {
    id: root

    property string label: ""
    property bool accent: false
    property bool danger: false

    interactive: true
    pressedScale: 0.94
    accessibleName: label
    implicitWidth: pill.width
    implicitHeight: pill.height

    QvSquircle {
        id: pill
        width: text.implicitWidth + 14
        height: text.implicitHeight + 8
        shape: QvShape.Stadium
        color: root.danger ? "#2AEF4444" : root.accent ? "#2AE2C285" : "transparent"
        borderColor: !root.danger && root.accent ? "#55E2C285" : "transparent"
        borderWidth: !root.danger && root.accent ? AppTheme.hairline : 0

        Text {
            id: text
            anchors.centerIn: parent
            text: root.label
            textFormat: Text.PlainText
            font: AppTheme.textFont(11, root.danger || root.accent ? 600 : 500)
            color: root.danger ? "#FFFCA5A5" : root.accent ? "#FFF5E6C8" : "#FFD4D4D8"
        }
    }
}
