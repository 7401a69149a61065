import QtQuick
import Quorvane.Design
import Quorvane.Session

// A button of the drawer's footer: 38 high, an icon and a label; `danger` for the red one.
TapScale {
    id: button

    property string iconName: ""
    property string label: ""
    property bool danger: false

    DrawerColours { id: colours }

    height: 38
    interactive: true
    pressedScale: 0.97
    accessibleName: label

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: button.danger ? colours.dangerFill : colours.chipFill
        border.width: 1
        border.color: button.danger ? colours.dangerBorder : colours.chipBorder
    }
    Row {
        anchors.centerIn: parent
        spacing: 6
        QvIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: button.iconName
            color: button.danger ? colours.danger : colours.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 600)
            color: button.danger ? colours.danger : colours.text
        }
    }
}
