import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvane.Design
import Quorvane.Session

// What covers the remote picture until the session is live, and again while it is left: the
// device's wallpaper (or a dark gradient without one), dimmed and blurred, fading as the session
// says. Made afresh each time it returns, so that it appears at its opacity without a fade.
Item {
    id: veil

    property ViewerSession session: null
    readonly property var device: session ? session.veilDevice : ({})
    readonly property real targetLevel: session ? session.veilBlur : 0
    property real level: targetLevel
    readonly property bool hasDevice: device !== undefined && device !== null && device.deviceId !== undefined

    anchors.fill: parent
    opacity: session ? session.veilOpacity : 1
    // Pointer input passes through while the session is live.
    enabled: session ? !session.live : true

    Behavior on level {
        NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 180; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
    }
    Behavior on opacity {
        NumberAnimation { duration: veil.session ? veil.session.veilFadeMs : 0; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
    }
    onOpacityChanged: if (opacity === 0 && session) session.veilFaded()

    Item {
        id: backdrop
        anchors.fill: parent

        // Without a device: dark, lightest a little above the centre.
        RadialGradient {
            objectName: "veilGradient"
            anchors.fill: parent
            verticalOffset: -0.12 * height
            horizontalRadius: 0.75 * Math.max(width, height)
            verticalRadius: 0.75 * Math.max(width, height)
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#22252f" }
                GradientStop { position: 0.5; color: "#12141a" }
                GradientStop { position: 1.0; color: "#050608" }
            }
        }

        DeviceWallpaperHero {
            anchors.fill: parent
            visible: veil.hasDevice
            device: veil.hasDevice ? veil.device : null
            radius: 0
            flightFromRadius: 11
            flightToRadius: 0
            showStatus: false
            hovered: false
            enableHero: true
        }
    }

    // Sigma 24 at full level; the blur's radius runs about 2.5 sigma.
    FastBlur {
        readonly property real sigma: 24 * veil.level

        anchors.fill: parent
        source: backdrop
        radius: Math.min(64, 2.5 * sigma)
        transparentBorder: false
        visible: !AppTheme.reducedMotion && sigma > 0.25
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Math.min(140, Math.max(0, Math.round(140 * veil.level))) / 255)
    }

    // Until the session is live, the pointer stays here: nothing reaches a remote computer that
    // is not shown. (The veil is disabled while live, and this with it.)
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }
}
