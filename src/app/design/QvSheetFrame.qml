import QtQuick
import Quorvane.Design

// A modal sheet rising from the bottom: a surface panel with square bottom corners and a grab
// handle. The barrier, Escape or a drag down closes it. The content may have a `sheet` property.
// A sheet of its own look sets its corner radius, a top edge colour (which also colours the
// handle) and whether its width cap holds on tablet-sized windows only.
FocusScope {
    id: frame

    property Component content: null
    property Item previousFocus: null
    property bool closing: false
    property var result: undefined
    property real shown: 0
    property real dragOffset: 0
    property real radius: 28
    // Transparent: the glass edge of the theme, and a faint handle.
    property color edgeColor: "transparent"
    property real maxWidth: 540
    property bool capOnTabletOnly: false
    readonly property bool edged: edgeColor.a > 0

    signal closed(var result)

    anchors.fill: parent
    focus: true

    function close(value) {
        if (closing)
            return
        closing = true
        result = value
        if (AppTheme.reducedMotion) {
            finish()
            return
        }
        openAnimation.stop()
        closeAnimation.start()
    }

    function finish() {
        if (previousFocus)
            previousFocus.forceActiveFocus()
        frame.closed(frame.result)
        frame.destroy()
    }

    Component.onCompleted: {
        forceActiveFocus()
        if (AppTheme.reducedMotion)
            shown = 1
        else
            openAnimation.start()
    }

    NumberAnimation {
        id: openAnimation
        target: frame
        property: "shown"
        from: 0
        to: 1
        duration: 250
        easing.type: Easing.BezierSpline
        easing.bezierCurve: QvMotion.enterCurve
    }

    NumberAnimation {
        id: closeAnimation
        target: frame
        property: "shown"
        to: 0
        duration: 200
        easing.type: Easing.BezierSpline
        easing.bezierCurve: QvMotion.exitCurve
        onFinished: frame.finish()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.barrierColor
        opacity: frame.shown
        Accessible.role: Accessible.Button
        Accessible.name: "关闭弹窗"

        // A modal sheet: the page under it neither scrolls nor takes a click.
        MouseArea {
            anchors.fill: parent
            onClicked: frame.close(undefined)
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: panel
        objectName: "sheetPanel"
        width: frame.capOnTabletOnly && !Responsive.isTablet(frame.width, frame.height) ? frame.width : Math.min(frame.maxWidth, frame.width)
        height: Math.min(column.implicitHeight, frame.height - 40)
        x: (frame.width - width) / 2
        y: frame.height - height * frame.shown + frame.dragOffset

        MouseArea {
            anchors.fill: parent
            onWheel: wheel => wheel.accepted = true
        }
        QvShadow {
            anchors.fill: parent
            anchors.margins: -extent
            radius: frame.radius
            topOnly: true
            shadows: QvGlassShadows.high(AppTheme.dark)
        }
        QvSquircle {
            anchors.fill: parent
            radius: frame.radius
            topOnly: true
            color: AppTheme.colors.surface
        }
        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: 20

                Rectangle {
                    y: 10
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 38
                    height: 4
                    radius: 2
                    color: frame.edged ? frame.edgeColor : AppTheme.withAlpha(AppTheme.colors.textPrimary, 0.25)
                }
                DragHandler {
                    target: null
                    xAxis.enabled: false
                    onTranslationChanged: frame.dragOffset = Math.max(0, translation.y)
                    onActiveChanged: {
                        if (active)
                            return
                        if (frame.dragOffset > panel.height / 3 || centroid.velocity.y > 700)
                            frame.close(undefined)
                        else
                            frame.dragOffset = 0
                    }
                }
            }
            Loader {
                id: body
                width: parent.width
                sourceComponent: frame.content
                focus: true
                onLoaded: if (item.hasOwnProperty("sheet")) item.sheet = frame
            }
        }
        QvSquircle {
            visible: !frame.edged
            anchors.fill: parent
            radius: frame.radius
            topOnly: true
            edgeStyle: AppTheme.dark ? QvShape.DarkEdge : QvShape.LightEdge
            edgeWidth: 0.8
        }
        // A top edge only: the outline's sides are cut where the corners end.
        Item {
            objectName: "sheetTopEdge"
            visible: frame.edged
            width: parent.width
            height: frame.radius + 1
            clip: true
            QvSquircle {
                width: panel.width
                height: panel.height
                radius: frame.radius
                topOnly: true
                borderColor: frame.edgeColor
                borderWidth: 1
            }
        }
    }

    // Tab and Shift+Tab stay inside until it closes.
    QvFocusTrap { scope: frame }

    Keys.onEscapePressed: event => {
        event.accepted = true
        frame.close(undefined)
    }
}
