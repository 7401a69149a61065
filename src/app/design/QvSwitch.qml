import QtQuick
import Quorvane.Design

// A controlled toggle: it never changes `checked` itself but asks with `requested(wanted)`, by a tap,
// the space key or a horizontal drag, and moves when the owner passes the new value. A drag whose
// answer leaves `checked` as it was springs the thumb back to its value.
Item {
    id: root

    property bool checked: false
    // False when the owner takes no changes: then taps and drags are ignored.
    property bool interactive: true
    property string accessibleName: ""

    readonly property bool active: enabled && interactive
    readonly property real position: spring.value
    readonly property real thumbLeft: QvGeometry.switchThumbLeft(spring.value)
    property bool dragging: false

    signal requested(bool wanted)

    implicitWidth: 49
    implicitHeight: 28
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: active
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.name: accessibleName
    Accessible.onToggleAction: if (active) root.requested(!root.checked)
    Accessible.onPressAction: if (active) root.requested(!root.checked)

    QvSpringValue {
        id: spring
        spring: QvSpringValue.Switch
        Component.onCompleted: jumpTo(root.checked ? 1 : 0)
    }

    onCheckedChanged: if (!dragging) spring.animateTo(checked ? 1 : 0)

    function settle() {
        const rest = checked ? 1 : 0
        if (spring.target !== rest || (!spring.moving && spring.value !== rest))
            spring.animateTo(rest)
    }

    Rectangle {
        id: track
        width: 49
        height: 28
        radius: 14
        color: AppTheme.mix(AppTheme.dark ? "#FF3A3A3A" : "#FFDCDCDC", AppTheme.colors.primary,
                            Math.max(0, Math.min(1, spring.value)))
        border.width: root.activeFocus ? 1.5 : 0
        border.color: AppTheme.colors.borderStrong
    }

    QvShadow {
        x: thumb.x - extent
        y: thumb.y - extent
        width: thumb.width + 2 * extent
        height: thumb.height + 2 * extent
        shape: QvShape.Circle
        shadows: [{ color: "#1F000000", x: 0, y: 1, blur: 4 }]
    }

    Rectangle {
        id: thumb
        x: root.thumbLeft
        y: 4
        width: 20
        height: 20
        radius: 10
        color: AppTheme.mix("white", AppTheme.colors.onPrimary, Math.max(0, Math.min(1, spring.value)))
    }

    MouseArea {
        id: area

        property real lastX: 0
        property real pressX: 0

        anchors.fill: parent
        enabled: root.active
        cursorShape: root.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        preventStealing: true
        onPressed: mouse => {
            pressX = mouse.x
            lastX = mouse.x
        }
        onPositionChanged: mouse => {
            if (!root.dragging && Math.abs(mouse.x - pressX) >= Qt.styleHints.startDragDistance) {
                // The drag begins where it was recognised; the way there does not move the thumb.
                root.dragging = true
                lastX = mouse.x
                return
            }
            if (!root.dragging)
                return
            spring.jumpTo(Math.max(0, Math.min(1, spring.value + (mouse.x - lastX) / QvGeometry.switchTravel())))
            lastX = mouse.x
        }
        onReleased: {
            if (!root.dragging) {
                root.requested(!root.checked)
                return
            }
            root.dragging = false
            const outcome = QvGeometry.switchDragEnd(spring.value, root.checked)
            if (outcome.ask)
                root.requested(outcome.wanted)
            root.settle()
        }
        onCanceled: {
            if (!root.dragging)
                return
            root.dragging = false
            root.settle()
        }
    }

    Keys.onSpacePressed: if (active) root.requested(!root.checked)
}
