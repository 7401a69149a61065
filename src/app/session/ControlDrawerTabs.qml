pragma ComponentBehavior: Bound
import QtQuick
import Quorvane.Design
import Quorvane.Session

// The drawer's three tabs: quality, display and control.
Rectangle {
    id: strip

    property int current: 0

    signal chosen(int index)

    DrawerColours { id: colours }

    implicitHeight: 40
    radius: 12
    color: colours.chipFill
    border.width: 1
    border.color: colours.chipBorder

    Row {
        x: 3
        y: 3
        Repeater {
            model: [{ label: "画质", icon: "sliders" }, { label: "显示", icon: "display" }, { label: "操控", icon: "joystick" }]

            TapScale {
                id: item
                required property var modelData
                required property int index
                readonly property bool selected: strip.current === index
                objectName: "drawerTabButton" + index
                width: (strip.width - 6) / 3
                height: strip.height - 6
                interactive: true
                pressedScale: 0.97
                accessibleName: modelData.label
                onTapped: if (!selected) strip.chosen(index)

                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: item.selected ? colours.text : "transparent"
                    Behavior on color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 180; easing.type: Easing.OutCubic } }
                }
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    QvIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        name: item.modelData.icon
                        color: item.selected ? colours.onSelected : colours.secondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.modelData.label
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(12.5, item.selected ? 600 : 500)
                        color: item.selected ? colours.onSelected : colours.secondary
                        Behavior on color { ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 180; easing.type: Easing.OutCubic } }
                    }
                }
            }
        }
    }
}
