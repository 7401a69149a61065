import QtQuick
import Quorvane.Design

// An overlay scroll bar for `flickable`: it shows while the content scrolls, the pointer rests on
// its strip or its thumb is dragged, and fades 500 ms after that.
Item {
    id: root

    property Flickable flickable: null

    property bool shown: false
    property bool hovered: hover.hovered
    property bool dragging: drag.active
    property real thumbFraction: 0.25
    property real positionFraction: 0

    readonly property bool activeLook: hovered || dragging
    readonly property real maxExtent: flickable ? Math.max(0, flickable.contentHeight - flickable.height) : 0
    readonly property real stripHeight: strip.height
    readonly property real thumbHeight: QvGeometry.scrollThumbHeight(thumbFraction, stripHeight)

    function scheduleFade() {
        fade.stop()
        if (!hovered && !dragging)
            fade.start()
    }

    function follow() {
        if (!flickable)
            return
        const offset = flickable.contentY - flickable.originY
        const fraction = QvGeometry.scrollThumbFraction(offset, maxExtent, flickable.height)
        if (fraction < 0) {
            if (shown)
                shown = false
            return
        }
        thumbFraction = fraction
        positionFraction = QvGeometry.scrollThumbPosition(offset, maxExtent, flickable.height)
        shown = true
        scheduleFade()
    }

    Connections {
        target: root.flickable
        function onContentYChanged() { root.follow() }
        function onContentHeightChanged() { root.follow() }
        function onHeightChanged() { root.follow() }
    }

    onHoveredChanged: {
        if (hovered) {
            fade.stop()
            shown = true
        } else {
            scheduleFade()
        }
    }

    Timer {
        id: fade
        interval: 500
        onTriggered: if (!root.hovered && !root.dragging) root.shown = false
    }

    Item {
        id: strip
        anchors.right: parent.right
        anchors.rightMargin: 3.46
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        width: 14
        opacity: root.shown || root.activeLook ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 180 }
        }

        HoverHandler {
            id: hover
        }

        DragHandler {
            id: drag

            property real lastY: 0

            target: null
            xAxis.enabled: false
            onActiveChanged: {
                lastY = 0
                if (active) {
                    fade.stop()
                    root.shown = true
                } else {
                    root.scheduleFade()
                }
            }
            onTranslationChanged: {
                const f = root.flickable
                if (!f || root.maxExtent <= 0)
                    return
                const dy = translation.y - lastY
                lastY = translation.y
                const offset = f.contentY - f.originY
                f.contentY = f.originY + QvGeometry.scrollDragOffset(offset, dy, root.stripHeight, root.thumbHeight, root.maxExtent)
            }
        }

        Rectangle {
            id: thumb
            anchors.right: parent.right
            y: QvGeometry.scrollThumbTop(root.positionFraction, root.stripHeight, height)
            width: root.activeLook ? 6 : 3.64
            height: root.thumbHeight
            radius: width / 2
            color: AppTheme.withAlpha(AppTheme.colors.textPrimary, root.activeLook ? 0.42 : 0.24)

            Behavior on width {
                NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
            Behavior on height {
                NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
            Behavior on color {
                ColorAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
        }
    }
}
