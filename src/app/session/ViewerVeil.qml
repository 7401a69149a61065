import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvane.Design
import Quorvane.Session

// What covers the remote picture until the session is live, and again while it is left: the
// device's wallpaper (or a dark gradient without one), dimmed and blurred by `level`.
Item {
    id: veil

    property var device: ({})
    property real level: 0
    readonly property bool hasDevice: device !== undefined && device !== null && device.deviceId !== undefined

    Item {
        id: backdrop
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            visible: !veil.hasDevice
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#14161c" }
                GradientStop { position: 0.42; color: "#1d2029" }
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
}
