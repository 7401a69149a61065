import QtQuick
import Quorvane.Design

// A section that opens by growing and fading its content in, and closes by removing it at once and
// closing the space over 240 ms.
Item {
    id: root

    default property alias content: body.data
    property bool open: true
    property int duration: 240

    implicitWidth: body.childrenRect.width
    implicitHeight: open ? body.childrenRect.height : 0
    height: implicitHeight
    clip: true

    Behavior on implicitHeight {
        NumberAnimation {
            duration: AppTheme.reducedMotion ? 0 : root.duration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: QvMotion.enterCurve
        }
    }

    Item {
        id: body
        width: root.width
        height: childrenRect.height
        visible: root.open
        opacity: root.open ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: AppTheme.reducedMotion ? 0 : root.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: QvMotion.enterCurve
            }
        }
    }
}
