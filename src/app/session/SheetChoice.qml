import QtQuick
import Quorvane.Design

// A choice of the pre-session quality sheet in the app's theme: an equal-width button of a row
// (`wide`), or a chip sized to its label.
TapScale {
    id: choice

    property string label: ""
    property bool selected: false
    property bool wide: false

    implicitWidth: wide ? 80 : caption.implicitWidth + 24
    implicitHeight: wide ? caption.implicitHeight + 20 : caption.implicitHeight + 16
    interactive: true
    pressedScale: 0.97
    accessibleName: label

    Rectangle {
        anchors.fill: parent
        radius: choice.wide ? 14 : 10
        color: choice.selected ? AppTheme.colors.primary : AppTheme.colors.fill
        border.width: 1
        border.color: choice.selected ? AppTheme.colors.primary : AppTheme.colors.hairline
        Behavior on color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 200; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 200; easing.type: Easing.OutCubic } }
    }
    Text {
        id: caption
        anchors.centerIn: parent
        width: choice.wide ? parent.width - 8 : implicitWidth
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: choice.label
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, choice.selected ? 600 : 500)
        color: choice.selected ? AppTheme.colors.onPrimary : AppTheme.colors.textPrimary
        Behavior on color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 180 } }
    }
}
