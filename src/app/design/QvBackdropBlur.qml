import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvane.Design

// What lies behind this item in `backdrop`, blurred by about a Gaussian of `sigma` and cut to a
// shape. The blur works down a pyramid of halved copies, which keeps large sigmas cheap. The
// backdrop should be opaque (a page with its background), since only it shows through.
Item {
    id: root

    property Item backdrop: null
    property real sigma: 16
    property int shape: QvShape.Squircle
    property real radius: 0
    property bool topOnly: false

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
        visible: false
        smooth: true
    }

    FastBlur {
        id: blurred
        anchors.fill: parent
        source: grab
        radius: Math.min(64, 2.5 * root.sigma)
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
        visible: true
    }

    ShaderEffectSource {
        id: maskTexture
        anchors.fill: parent
        sourceItem: mask
        hideSource: true
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: maskTexture
    }
}
