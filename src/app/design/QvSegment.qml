import QtQuick
import Quorvane.Design

// One segment of a SlidingSegmentedControl: a tap target over its whole cell.
MouseArea {
    id: segment

    property int index: 0
    property var control: null

    readonly property bool isSelected: control !== null && index === control.selected
    readonly property string label: control !== null && index < control.labels.length ? control.labels[index] : ""
    readonly property string iconName: control !== null && index < control.icons.length ? control.icons[index] : ""
    readonly property color ink: isSelected ? AppTheme.colors.textPrimary : AppTheme.colors.textSecondary

    width: control ? control.segmentWidth : 0
    height: control ? control.segmentHeight : 0
    cursorShape: Qt.PointingHandCursor
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: isSelected
    Accessible.onPressAction: if (!isSelected) control.requested(index)
    onClicked: if (!isSelected) control.requested(index)

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 3

        QvIcon {
            visible: segment.iconName !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: 18
            height: 18
            name: segment.iconName
            color: segment.ink
            scale: segment.isSelected ? 1.05 : 1

            Behavior on scale {
                NumberAnimation {
                    duration: AppTheme.reducedMotion ? 0 : 150
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: QvMotion.enterCurve
                }
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: segment.label
            textFormat: Text.PlainText
            font: AppTheme.textFont(12, segment.isSelected ? 600 : 500)
            color: segment.ink
            lineHeight: 1.15
            clip: true

            Behavior on color {
                ColorAnimation {
                    duration: AppTheme.reducedMotion ? 0 : 150
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: QvMotion.enterCurve
                }
            }
        }
    }
}
