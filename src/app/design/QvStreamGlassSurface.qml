import QtQuick
import Quorvane.Design

// The dark glass that sits over the live video, the same in both themes. Without blur (reduced
// motion or `enableBlur` off) it takes a more opaque solid fill.
Item {
    id: root

    default property alias content: body.data
    property real radius: 16
    property real leftPadding: 0
    property real rightPadding: 0
    property real topPadding: 0
    property real bottomPadding: 0
    property real blur: 16
    property bool leftRounded: false
    property bool circle: false
    property bool enableBlur: true
    property Item backdrop: null
    property color color: "#00000000"
    property color borderColor: "#00000000"
    property real strokeWidth: 0.8
    property var shadows: undefined

    readonly property bool blurActive: enableBlur && blur > 0 && !AppTheme.reducedMotion
    readonly property int shapeKind: circle ? QvShape.Circle : leftRounded ? QvShape.LeftRounded
        : QvGeometry.isPill(radius) ? QvShape.Stadium : QvShape.Squircle

    implicitWidth: body.childrenRect.width + leftPadding + rightPadding
    implicitHeight: body.childrenRect.height + topPadding + bottomPadding

    QvShadow {
        anchors.fill: parent
        anchors.margins: -extent
        shape: root.shapeKind
        radius: root.radius
        shadows: root.shadows !== undefined ? root.shadows : [{ color: "#70000000", x: 0, y: 6, blur: 18 }]
    }

    QvBackdropBlur {
        anchors.fill: parent
        visible: root.blurActive && backdrop !== null
        backdrop: root.backdrop
        sigma: root.blur
        shape: root.shapeKind
        radius: root.radius
    }

    QvSquircle {
        anchors.fill: parent
        shape: root.shapeKind
        radius: root.radius
        color: root.color.a > 0 ? root.color : root.blurActive ? "transparent" : "#EC111115"
        gradientTop: root.color.a > 0 || !root.blurActive ? "transparent" : "#BD1A1A20"
        gradientBottom: root.color.a > 0 || !root.blurActive ? "transparent" : "#9E101015"
        borderColor: root.borderColor
        borderWidth: root.borderColor.a > 0 ? root.strokeWidth : 0
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.leftMargin: root.leftPadding
        anchors.rightMargin: root.rightPadding
        anchors.topMargin: root.topPadding
        anchors.bottomMargin: root.bottomPadding
    }

    QvSquircle {
        anchors.fill: parent
        visible: root.borderColor.a === 0
        radius: root.circle || QvGeometry.isPill(root.radius) ? 999 : root.radius
        edgeStyle: QvShape.DarkEdge
        edgeWidth: root.strokeWidth
    }
}
