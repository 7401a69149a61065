import QtQuick
import Quorvane.Design

// A surface that holds content. With `interactive` it takes focus, tints on hover and press, and
// shrinks a little while pressed; `tapped` then reports taps.
Item {
    id: root

    default property alias content: body.data
    property real padding: 0
    property real radius: QvPlatformMetrics.cardRadius
    // A colour with alpha 0 means none given: the outline then follows the theme.
    property color borderColor: "#00000000"
    property bool elevated: false
    property bool interactive: false
    property string accessibleName: ""

    readonly property bool hasBorderColor: borderColor.a > 0
    property bool hovered: false
    property bool pressed: false
    property bool highlighted: false
    property real pressScale: 1

    signal tapped()

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding
    activeFocusOnTab: interactive
    // With the focus, Space and Return act as a tap does.
    Keys.onSpacePressed: if (interactive) root.tapped()
    Keys.onReturnPressed: if (interactive) root.tapped()
    scale: interactive && pressed ? pressScale : 1
    Accessible.role: interactive ? Accessible.Button : Accessible.Pane
    Accessible.name: accessibleName
    Accessible.onPressAction: if (interactive) root.tapped()

    Behavior on scale {
        NumberAnimation {
            duration: AppTheme.reducedMotion ? 0 : 110
            easing.type: Easing.BezierSpline
            easing.bezierCurve: QvMotion.enterCurve
        }
    }

    // The primary outline shows where the keyboard's focus is.
    QvKeyboardFocus {
        id: keyboard
        target: root
    }

    function release() {
        if (!pressed && !highlighted)
            return
        pressed = false
        releaseTimer.restart()
    }

    Timer {
        id: releaseTimer
        interval: 200
        onTriggered: root.highlighted = false
    }

    QvShadow {
        visible: root.elevated || !AppTheme.dark
        anchors.fill: parent
        anchors.margins: -extent
        radius: root.radius
        shadows: AppTheme.dark
            ? [{ color: "#30000000", x: 0, y: 4, blur: 16 }]
            : [{ color: "#0A000000", x: 0, y: 1, blur: 4 }, { color: "#09000000", x: 0, y: 8, blur: 20 }]
    }

    // The fill, tint, content and edge are cut to the squircle.
    QvSquircleClip {
        objectName: "cardClip"
        anchors.fill: parent
        radius: root.radius

        QvSquircle {
            anchors.fill: parent
            radius: root.radius
            color: AppTheme.colors.surface
            borderWidth: root.interactive && keyboard.shown ? 1.5 : AppTheme.hairline
            borderColor: root.interactive && keyboard.shown ? AppTheme.colors.primary
                : root.hasBorderColor ? root.borderColor
                : AppTheme.dark ? AppTheme.withAlpha("white", root.interactive && root.hovered ? 0.14 : 0.08)
                : AppTheme.withAlpha("black", root.interactive && root.hovered ? 0.10 : 0.055)
        }

        QvSquircle {
            anchors.fill: parent
            radius: root.radius
            visible: root.interactive
            color: !root.interactive ? "transparent"
                : root.highlighted ? AppTheme.withAlpha(AppTheme.dark ? "white" : "black", AppTheme.dark ? 0.141 : 0.078)
                : root.hovered ? AppTheme.withAlpha(AppTheme.dark ? "white" : "black", AppTheme.dark ? 0.055 : 0.04)
                : "transparent"

            Behavior on color {
                ColorAnimation {
                    duration: AppTheme.reducedMotion ? 0 : 110
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: QvMotion.enterCurve
                }
            }
        }

        Item {
            id: body
            anchors.fill: parent
            anchors.margins: root.padding
        }

        QvSquircle {
            anchors.fill: parent
            radius: root.radius
            visible: AppTheme.dark && !root.hasBorderColor
            edgeStyle: QvShape.DarkEdge
            edgeWidth: AppTheme.hairline
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        hoverEnabled: true
        cursorShape: root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: root.hovered = true
        onExited: {
            root.hovered = false
            root.pressed = false
            root.highlighted = false
        }
        onPressed: {
            releaseTimer.stop()
            const w = root.width > 0 ? root.width : 240
            const h = root.height > 0 ? root.height : 80
            root.pressScale = QvMotion.pressScaleFor(w, h)
            root.pressed = true
            root.highlighted = true
        }
        onReleased: root.release()
        onCanceled: root.release()
        onClicked: root.tapped()
    }
}
