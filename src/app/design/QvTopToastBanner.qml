import QtQuick
import Quorvane.Design

// A short message on a glass pill near the top of the window. It slides in, stays 2400 ms from
// its insertion, and leaves on the timer, a tap or an upward fling; once leaving, it lets the
// pointer through. Under reduced motion it still slides in but vanishes without its exit.
Item {
    id: root

    property string message: ""
    property bool isError: false
    property int duration: 2400
    property Item backdrop: null

    property bool dismissing: false
    // The entrance and exit: 0 hidden, 1 in place.
    property real shown: 0
    property real lastVelocity: 0

    signal dismissed()

    readonly property real eased: exitAnimation.running ? QvMotion.exit(shown) : QvMotion.enter(shown)

    width: Math.min(440, (parent ? parent.width : 440) - 32)
    height: surface.height
    x: ((parent ? parent.width : width) - width) / 2
    y: 12 + (1 - eased) * -0.45 * height
    opacity: eased
    scale: 0.96 + 0.04 * eased
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    function dismiss() {
        if (dismissing)
            return
        dismissing = true
        timer.stop()
        if (AppTheme.reducedMotion) {
            root.dismissed()
            return
        }
        enterAnimation.stop()
        exitAnimation.from = shown
        exitAnimation.duration = Math.round(170 * shown)
        exitAnimation.start()
    }

    Component.onCompleted: {
        enterAnimation.start()
        timer.start()
    }

    NumberAnimation {
        id: enterAnimation
        target: root
        property: "shown"
        from: 0
        to: 1
        duration: 240
    }

    NumberAnimation {
        id: exitAnimation
        target: root
        property: "shown"
        to: 0
        duration: 170
        onFinished: root.dismissed()
    }

    Timer {
        id: timer
        interval: root.duration
        onTriggered: root.dismiss()
    }

    QvFloatingSurface {
        id: surface
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, row.implicitWidth + 28)
        height: row.implicitHeight + 20
        radius: 999
        horizontalPadding: 14
        verticalPadding: 10
        blur: 22
        backdrop: root.backdrop

        Row {
            id: row
            width: Math.min(implicitWidth, root.width - 28)
            spacing: 9

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: root.isError ? AppTheme.colors.error : AppTheme.colors.success
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - 28 - 16)
                text: root.message
                textFormat: Text.PlainText
                font: AppTheme.textFont(13, 500)
                lineHeight: 1.25
                color: AppTheme.colors.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        TapHandler {
            enabled: !root.dismissing
            onTapped: root.dismiss()
        }

        DragHandler {
            id: drag
            enabled: !root.dismissing
            target: null
            xAxis.enabled: false
            onCentroidChanged: if (active) root.lastVelocity = centroid.velocity.y
            onActiveChanged: {
                if (active) {
                    root.lastVelocity = 0
                } else if (QvGeometry.flingDismisses(root.lastVelocity)) {
                    root.dismiss()
                }
            }
        }
    }
}
