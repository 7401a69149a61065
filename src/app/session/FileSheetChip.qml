import QtQuick
import Quorvane.Design

// A small chip of the file browser's toolbar: filled while `active`.
QvPressable {
    id: root

    property string label: ""
    property bool active: false
    // Outlined, as the queue chip while its panel is open.
    property bool highlighted: false

    interactive: true
    accessibleName: label
    implicitWidth: text.implicitWidth + 22
    implicitHeight: 28

    QvSquircle {
        width: root.width
        height: root.height
        radius: 10
        color: root.active ? AppTheme.colors.primary : AppTheme.colors.fill
        borderColor: root.highlighted && !root.active ? AppTheme.colors.borderStrong : "transparent"
        borderWidth: AppTheme.hairline
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, root.active ? 600 : 500)
        color: root.active ? AppTheme.colors.onPrimary : root.highlighted ? AppTheme.colors.textPrimary : AppTheme.colors.textSecondary
    }
}
