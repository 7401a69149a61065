import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvane.Design

// Cuts its children to a squircle with anti-aliasing. The cut is a shader effect, which Qt's
// software renderer drops: there the children are drawn uncut rather than not at all. The
// children keep taking input while the cut draws them.
Item {
    id: root

    default property alias content: layers.data
    property real radius: 12
    // Square bottom corners.
    property bool topOnly: false
    readonly property bool cuts: GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0

    Item {
        id: layers
        anchors.fill: parent
    }
    ShaderEffectSource {
        id: layersTexture
        anchors.fill: parent
        sourceItem: root.cuts ? layers : null
        hideSource: root.cuts
        smooth: true
        visible: false
    }
    QvSquircle {
        id: shape
        anchors.fill: parent
        visible: root.cuts
        radius: root.radius
        topOnly: root.topOnly
        color: "black"
    }
    ShaderEffectSource {
        id: shapeTexture
        anchors.fill: parent
        sourceItem: root.cuts ? shape : null
        hideSource: true
        visible: false
    }
    OpacityMask {
        objectName: "squircleCut"
        anchors.fill: parent
        visible: root.cuts
        source: layersTexture
        maskSource: shapeTexture
    }
}
