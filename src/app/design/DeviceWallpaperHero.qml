import QtQuick
import Quorvane.Design

// A device's wallpaper thumbnail cut to a squircle, with the status badge, that flies into the
// viewer as a shared element tagged by the device id.
Item {
    id: root

    property var device: null
    // Corner radii: top-left is the radius; both bottom corners 0 make the bottom edge straight.
    property real radius: 10
    property real bottomLeftRadius: radius
    property real bottomRightRadius: radius
    property real flightFromRadius: radius
    property real flightToRadius: 0
    property bool showStatus: false
    property bool hovered: false
    property bool enableHero: true
    // 0..1 while a page covers this one: the badge is gone within its first quarter.
    property real coverProgress: hero.cover
    property Component overlay: null

    readonly property string deviceId: device && device.deviceId ? String(device.deviceId) : ""
    readonly property string heroTag: QvCapsuleLook.wallpaperTagFor(deviceId)
    readonly property bool usingFallback: surface.usingFallback

    implicitWidth: 320
    implicitHeight: 180

    QvHero {
        id: hero
        anchors.fill: parent
        tag: root.enableHero && root.deviceId.trim() !== "" ? root.heroTag : ""
        kind: "wallpaper"
        source: picture
        device: root.device
        flightFromRadius: root.flightFromRadius
        flightToRadius: root.flightToRadius
    }

    Item {
        id: picture
        anchors.fill: parent

        QvSquircleClip {
            anchors.fill: parent
            radius: root.radius
            topOnly: QvGeometry.bottomSquare(root.bottomLeftRadius, root.bottomRightRadius)

            DeviceWallpaperSurface {
                id: surface
                anchors.fill: parent
                device: root.device
                zoom: root.hovered ? 1.03 : 1
            }
        }
    }

    DeviceWallpaperStatusBadge {
        visible: root.showStatus && opacity > 0
        x: 7
        y: 7
        online: root.device ? root.device.online === true : false
        opacity: Math.max(0, Math.min(1, 1 - 4 * root.coverProgress))
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.overlay
    }
}
