import QtQuick
import Quorvane.Design

// Shrinks its content while pressed, by how large it is; reports taps when `interactive`.
Item {
    id: root

    default property alias content: body.data
    property bool interactive: false
    property string accessibleName: ""
    // The corner radius of what it wraps, which its focus ring follows.
    property real focusRadius: 10
    property bool pressed: false
    property real pressScale: 0.96
    // The pointer is over it while it takes taps.
    readonly property bool hovered: pointer.containsMouse

    signal tapped()

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    scale: pressed ? pressScale : 1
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
        id: pointer
        anchors.fill: parent
        enabled: root.interactive
        hoverEnabled: true
        cursorShape: root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onPressed: {
            root.pressScale = root.width > 0 && root.height > 0 ? QvMotion.pressScaleFor(root.width, root.height) : 0.96
            root.pressed = true
        }
        onReleased: root.pressed = false
        onCanceled: root.pressed = false
        onExited: root.pressed = false
        onClicked: root.tapped()
    }
}
