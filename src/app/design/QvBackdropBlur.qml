import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvane.Design

// What lies behind this item in `backdrop`, blurred with a Gaussian of `sigma` and cut to a shape.
// It samples the backdrop at a quarter of its resolution, which a blur of this size cannot tell.
Item {
    id: root

    property Item backdrop: null
    property real sigma: 16
    property int shape: QvShape.Squircle
    property real radius: 0
    property bool topOnly: false

    readonly property real downscale: 4
    // Any move of this item or its near ancestors moves the region it samples.
    readonly property rect region: {
        const moves = x + y + (parent ? parent.x + parent.y + (parent.parent ? parent.parent.x + parent.parent.y : 0) : 0)
        if (!backdrop || moves === undefined)
            return Qt.rect(0, 0, 0, 0)
        const p = mapToItem(backdrop, 0, 0)
        return Qt.rect(p.x, p.y, width, height)
    }

    visible: backdrop !== null && sigma > 0 && width > 0 && height > 0

    ShaderEffectSource {
        id: grab
        anchors.fill: parent
        sourceItem: root.visible ? root.backdrop : null
        sourceRect: root.region
        textureSize: QvGeometry.textureSize(root.width, root.height, root.downscale)
        visible: false
        smooth: true
    }

    GaussianBlur {
        id: blurred
        anchors.fill: parent
        source: grab
        deviation: root.sigma / root.downscale
        radius: Math.ceil(2.5 * root.sigma / root.downscale)
        samples: 1 + 2 * Math.ceil(2.5 * root.sigma / root.downscale)
        transparentBorder: false
        visible: false
    }

    QvSquircle {
        id: mask
        anchors.fill: parent
        shape: root.shape
        radius: root.radius
        topOnly: root.topOnly
        color: "black"
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: mask
    }
}
