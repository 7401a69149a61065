import QtQuick
import Quorvane.Design

// A device's wallpaper filling its box: the picture (or the generated one), zoomed to `zoom`, a
// vertical shade and a thin white frame.
Item {
    id: root

    // Anything with `wallpaperB64` (base64 text) and `online`.
    property var device: null
    property real zoom: 1

    readonly property bool online: device ? device.online === true : false
    readonly property bool usingFallback: picture.fallback

    clip: true

    QvWallpaperPicture {
        id: picture
        anchors.fill: parent
        base64: root.device && root.device.wallpaperB64 ? root.device.wallpaperB64 : ""
        online: root.online
        scale: root.zoom

        Behavior on scale {
            NumberAnimation {
                duration: AppTheme.reducedMotion ? 0 : 260
                easing.type: Easing.BezierSpline
                easing.bezierCurve: QvMotion.enterCurve
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, (root.online ? 28 : 72) / 255) }
            GradientStop { position: 0.45; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, (root.online ? 105 : 135) / 255) }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.11)
        border.width: AppTheme.hairline
    }
}
