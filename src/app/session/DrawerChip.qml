import QtQuick
import Quorvane.Design
import Quorvane.Session

// A choice of the control drawer: in a row of equal chips (`grid`), or sized to its label.
TapScale {
    id: chip

    property string label: ""
    property bool selected: false
    property bool grid: false

    DrawerColours { id: colours }

    implicitWidth: grid ? 60 : caption.implicitWidth + 22
    implicitHeight: grid ? 36 : caption.implicitHeight + 16
    interactive: true
    pressedScale: 0.96
    accessibleName: label

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: chip.selected ? colours.text : colours.chipFill
        border.width: 1
        border.color: chip.selected ? colours.text : colours.chipBorder
        Behavior on color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 160 } }
        Behavior on border.color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 160 } }
    }
    Text {
        id: caption
        anchors.centerIn: parent
        width: chip.grid ? parent.width - 8 : implicitWidth
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: chip.label
        textFormat: Text.PlainText
        font: AppTheme.textFont(11.5, 600)
        color: chip.selected ? colours.onSelected : colours.text
        Behavior on color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 160 } }
    }
}
