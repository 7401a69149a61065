import QtQuick
import Quorvane.Design
import Quorvane.Session

// A quick-setting tile of the control drawer: an icon over a label, filled while active, with a
// count at its corner when `badge` is above 0.
TapScale {
    id: tile

    property string iconName: ""
    property string label: ""
    property bool active: false
    property int badge: 0

    DrawerColours { id: colours }

    readonly property color ink: active ? colours.onSelected : colours.text

    height: width / 1.6
    interactive: true
    pressedScale: 0.96
    accessibleName: label

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: tile.active ? colours.text : colours.card
        border.width: tile.active ? 0 : 1
        border.color: colours.chipBorder
        Behavior on color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 160 } }
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 12
        spacing: 6
        QvIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 20
            height: 20
            name: tile.iconName
            color: tile.ink
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: tile.label
            textFormat: Text.PlainText
            font: AppTheme.textFont(11, tile.active ? 700 : 600)
            color: tile.ink
        }
    }
    Rectangle {
        objectName: "tileBadge"
        visible: tile.badge > 0
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        width: Math.max(height, count.implicitWidth + 8)
        height: count.implicitHeight + 2
        radius: height / 2
        color: tile.active ? colours.onSelected : colours.text
        Text {
            id: count
            anchors.centerIn: parent
            text: tile.badge
            textFormat: Text.PlainText
            font: AppTheme.monoStyle(9.5, 700)
            color: tile.active ? colours.text : colours.onSelected
        }
    }
}
