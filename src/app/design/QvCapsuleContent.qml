import QtQuick
import Quorvane.Design

// One of the session capsule's contents: it fades in (enter curve) while it is the active one and
// out (ease-in) when another takes its place; a new key of the active content fades it in again.
Item {
    id: root

    default property alias content: body.data
    property bool active: false
    property string shownKey: ""
    property int duration: 150

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    anchors.centerIn: parent
    visible: opacity > 0
    opacity: active ? 1 : 0

    onShownKeyChanged: if (active && duration > 0) keyFade.restart()
    // A key that changes together with the mode must not fade the outgoing content back in.
    onActiveChanged: if (!active) keyFade.stop()

    Behavior on opacity {
        NumberAnimation {
            duration: root.duration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: root.active ? QvMotion.enterCurve : [0.42, 0, 1, 1, 1, 1]
        }
    }

    NumberAnimation {
        id: keyFade
        target: root
        property: "opacity"
        from: 0
        to: 1
        duration: root.duration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: QvMotion.enterCurve
    }

    Item {
        id: body
        width: root.implicitWidth
        height: root.implicitHeight
    }
}
