import QtQuick
import Quorvane.Design

// A round, controlled check box: taps and the space key ask with `requested(wanted)`.
Item {
    id: root

    property bool checked: false
    property real size: 22
    property string accessibleName: ""
    property bool pressed: false

    signal requested(bool wanted)

    implicitWidth: size + 8
    implicitHeight: size + 8
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.name: accessibleName
    Accessible.onToggleAction: root.requested(!root.checked)
    Accessible.onPressAction: root.requested(!root.checked)

    Rectangle {
        id: circle
        x: 4
        y: 4
        width: root.size
        height: root.size
        radius: root.size / 2
        color: root.checked ? AppTheme.colors.primary : "transparent"
        border.width: root.checked ? 0 : 1.6
        border.color: root.activeFocus ? AppTheme.colors.primary : AppTheme.colors.borderStrong
        scale: root.pressed ? 0.85 : 1

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.reducedMotion ? 0 : 150
                easing.type: Easing.BezierSpline
                easing.bezierCurve: QvMotion.enterCurve
            }
        }
        Behavior on border.width {
            NumberAnimation {
                duration: AppTheme.reducedMotion ? 0 : 150
                easing.type: Easing.BezierSpline
                easing.bezierCurve: QvMotion.enterCurve
            }
        }
        Behavior on scale {
            NumberAnimation {
                duration: AppTheme.reducedMotion ? 0 : 110
                easing.type: Easing.BezierSpline
                easing.bezierCurve: QvMotion.enterCurve
            }
        }

        QvIcon {
            anchors.centerIn: parent
            width: root.size * 0.56
            height: root.size * 0.56
            name: "check-lg"
            color: AppTheme.colors.onPrimary
            opacity: root.checked ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 110 }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: root.pressed = true
        onReleased: root.pressed = false
        onCanceled: root.pressed = false
        onClicked: root.requested(!root.checked)
    }

    Keys.onSpacePressed: root.requested(!root.checked)
}
