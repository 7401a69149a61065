import QtQuick
import Quorvane.Design

// A dialog over a dimming barrier: a surface panel with the high shadow and the edge stroke. It
// grows from a window-sized scale; the barrier and Escape close it only when `barrierDismissible`.
// The content may have a `dialog` property, through which it calls `dialog.close(result)`.
FocusScope {
    id: frame

    property Component content: null
    property bool barrierDismissible: true
    property real maxWidth: 420
    // Content of a width of its own sets it here, and the panel wraps it (within `maxWidth`);
    // below 0 the content fills the panel.
    property real contentWidth: -1
    property Item previousFocus: null
    // The general look, which a modal of its own may change.
    property color barrierColor: AppTheme.barrierColor
    property string barrierName: "关闭弹窗"
    property int duration: 220
    // Below 0 the dialog grows from a window-sized scale.
    property real fromScale: -1
    // Both ways on an ease-out cubic instead of the enter and exit curves.
    property bool outCubic: false

    property bool closing: false
    property var result: undefined
    property real shown: 0
    readonly property real beginScale: fromScale >= 0 ? fromScale : QvMotion.dialogBeginScale(width, height)
    readonly property real eased: outCubic ? 1 - Math.pow(1 - shown, 3)
                                           : closeAnimation.running ? QvMotion.exit(shown) : QvMotion.enter(shown)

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
        duration: frame.duration
    }

    NumberAnimation {
        id: closeAnimation
        target: frame
        property: "shown"
        to: 0
        duration: frame.duration
        onFinished: frame.finish()
    }

    Rectangle {
        id: barrier
        anchors.fill: parent
        color: frame.barrierColor
        opacity: frame.eased
        Accessible.role: Accessible.Button
        Accessible.name: frame.barrierName

        // A modal dialog: the page under it neither scrolls nor takes a click.
        MouseArea {
            anchors.fill: parent
            onClicked: if (frame.barrierDismissible) frame.close(undefined)
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: panel
        objectName: "dialogPanel"

        width: Math.min(frame.maxWidth, frame.width - 40, frame.contentWidth >= 0 ? frame.contentWidth + 40 : Infinity)
        height: Math.min(body.implicitHeight + 40, frame.height - 40)
        x: (frame.width - width) / 2
        y: Math.max(20, (frame.height - height) / 2)
        opacity: frame.eased
        scale: frame.beginScale + (1 - frame.beginScale) * frame.eased

        // Takes the clicks that would otherwise reach the barrier.
        MouseArea {
            anchors.fill: parent
            onWheel: wheel => wheel.accepted = true
        }

        QvShadow {
            anchors.fill: parent
            anchors.margins: -extent
            radius: QvPlatformMetrics.dialogRadius
            shadows: QvGlassShadows.high(AppTheme.dark)
        }
        QvSquircle {
            anchors.fill: parent
            radius: QvPlatformMetrics.dialogRadius
            color: AppTheme.colors.surface
        }
        Loader {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            height: parent.height - 40
            sourceComponent: frame.content
            focus: true
            onLoaded: if (item.hasOwnProperty("dialog")) item.dialog = frame
        }
        QvSquircle {
            anchors.fill: parent
            radius: QvPlatformMetrics.dialogRadius
            edgeStyle: AppTheme.dark ? QvShape.DarkEdge : QvShape.LightEdge
            edgeWidth: 0.8
        }
    }

    // Tab and Shift+Tab stay inside until it closes.
    QvFocusTrap { scope: frame }

    Keys.onEscapePressed: event => {
        event.accepted = true
        if (frame.barrierDismissible)
            frame.close(undefined)
    }
}
