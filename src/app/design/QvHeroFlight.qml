import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvane.Design

// One shared element in flight between two pages of a stack: its rectangle moves on an arc while
// the pictures of both ends are drawn in it, each end hidden in its place meanwhile.
Item {
    id: flight

    property QvHero fromItem: null
    property QvHero toItem: null
    property Item stackItem: null
    property bool opening: true
    // 0 at the source, 1 at the destination, as the route runs.
    property real progress: 0

    readonly property real t: QvMotion.fastOutSlowIn(progress)
    property rect fromRect: Qt.rect(0, 0, 0, 0)
    property rect toRect: Qt.rect(0, 0, 0, 0)
    readonly property rect place: QvGeometry.arcRect(fromRect, toRect, t)
    readonly property string kind: toItem ? toItem.kind : ""
    readonly property var fades: QvCapsuleLook.flightOpacities(progress)

    x: place.x
    y: place.y
    width: place.width
    height: place.height

    Component.onCompleted: {
        const a = fromItem.source, b = toItem.source
        const p = a.mapToItem(stackItem, 0, 0)
        const q = b.mapToItem(stackItem, 0, 0)
        fromRect = Qt.rect(p.x, p.y, a.width, a.height)
        toRect = Qt.rect(q.x, q.y, b.width, b.height)
    }

    ShaderEffectSource {
        id: fromPicture
        sourceItem: flight.fromItem ? flight.fromItem.source : null
        hideSource: true
        visible: false
        width: flight.fromRect.width
        height: flight.fromRect.height
    }

    ShaderEffectSource {
        id: toPicture
        sourceItem: flight.toItem ? flight.toItem.source : null
        hideSource: true
        visible: false
        width: flight.toRect.width
        height: flight.toRect.height
    }

    // The capsule: both contents on the connecting capsule's dark pill, each scaled down to fit.
    Item {
        anchors.fill: parent
        visible: flight.kind === "capsule"

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "#D8141418"
            border.color: "#26FFFFFF"
            border.width: 0.8
        }
        ShaderEffect {
            readonly property real fit: Math.min(1, parent.width / Math.max(1, flight.fromRect.width), parent.height / Math.max(1, flight.fromRect.height))
            property variant source: fromPicture
            anchors.centerIn: parent
            width: flight.fromRect.width * fit
            height: flight.fromRect.height * fit
            opacity: flight.fades.from
            visible: opacity > 0.001
        }
        ShaderEffect {
            readonly property real fit: Math.min(1, parent.width / Math.max(1, flight.toRect.width), parent.height / Math.max(1, flight.toRect.height))
            property variant source: toPicture
            anchors.centerIn: parent
            width: flight.toRect.width * fit
            height: flight.toRect.height * fit
            opacity: flight.fades.to
            visible: opacity > 0.001
        }
    }

    // The wallpaper: the device's wallpaper drawn afresh at the flying rectangle's size (not either
    // end's picture stretched), cut to a corner radius between the two ends'.
    QvSquircleClip {
        id: wallpaper
        anchors.fill: parent
        visible: flight.kind === "wallpaper"
        radius: startRadius + (endRadius - startRadius) * eased

        readonly property real eased: QvMotion.enter(Math.max(0, Math.min(1, flight.progress)))
        readonly property real startRadius: !flight.fromItem ? 0 : flight.opening ? flight.fromItem.flightFromRadius : flight.fromItem.flightToRadius
        readonly property real endRadius: !flight.toItem ? 0 : flight.opening ? flight.toItem.flightToRadius : flight.toItem.flightFromRadius

        DeviceWallpaperSurface {
            objectName: "flyingWallpaper"
            anchors.fill: parent
            device: flight.toItem ? flight.toItem.device : null
        }
    }

    // Anything else cross-fades.
    Item {
        anchors.fill: parent
        visible: flight.kind !== "capsule" && flight.kind !== "wallpaper"

        ShaderEffect {
            property variant source: fromPicture
            anchors.fill: parent
            opacity: 1 - flight.t
        }
        ShaderEffect {
            property variant source: toPicture
            anchors.fill: parent
            opacity: flight.t
        }
    }
}
