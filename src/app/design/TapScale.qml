import QtQuick
import Quorvane.Design

// Shrinks its content to `scale` (never below 0.98) while pressed; without `interactive` it has
// no gestures at all.
Item {
    id: root

    default property alias content: body.data
    property bool interactive: false
    property real pressedScale: 0.98
    property string accessibleName: ""
    // The corner radius of what it wraps, which its focus ring follows.
    property real focusRadius: 10
    property bool pressed: false

    signal tapped()

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    scale: pressed ? Math.max(pressedScale, 0.98) : 1
    activeFocusOnTab: interactive
    // With the focus, Space and Return act as a tap does.
    Keys.onSpacePressed: if (interactive) root.tapped()
    Keys.onReturnPressed: if (interactive) root.tapped()
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (interactive) root.tapped()

    Behavior on scale {
        NumberAnimation {
            duration: AppTheme.reducedMotion ? 0 : 110
            easing.type: Easing.BezierSpline
            easing.bezierCurve: QvMotion.enterCurve
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }

    QvFocusRing {
        objectName: "qvFocusRing"
        targetRadius: root.focusRadius
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        cursorShape: Qt.PointingHandCursor
        onPressed: root.pressed = true
        onReleased: root.pressed = false
        onCanceled: root.pressed = false
        onClicked: root.tapped()
    }
}
