import QtQuick
import Quorvane.Design

// Shakes its content sideways once whenever `trigger` (the owner's error count) changes to a new
// value; -1 means unset. The first showing does not shake.
Item {
    id: root

    default property alias content: body.data
    property int trigger: -1
    property int seen: -1
    property real progress: 1
    readonly property bool shaking: shake.running

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    property bool ready: false

    Component.onCompleted: {
        seen = trigger
        ready = true
    }
    onTriggerChanged: {
        if (!ready)
            return
        const previous = seen
        seen = trigger
        if (trigger < 0 || trigger === previous || AppTheme.reducedMotion)
            return
        shake.restart()
    }

    NumberAnimation {
        id: shake
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 280
    }

    Item {
        id: body
        width: root.width
        height: root.height
        x: shake.running ? QvGeometry.shakeOffset(root.progress) : 0
    }
}
