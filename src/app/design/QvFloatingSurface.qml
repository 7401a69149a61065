import QtQuick
import Quorvane.Design

// A floating glass panel that follows the theme: it blurs `backdrop` behind it (also under
// reduced motion), casts the float shadow and carries the theme's edge stroke.
Item {
    id: root

    default property alias content: body.data
    property real radius: 20
    property real padding: 0
    property real horizontalPadding: padding
    property real verticalPadding: padding
    property real blur: 22
    property Item backdrop: null
    // Alpha 0 means none given: the theme's glass gradient fills the panel.
    property color color: "#00000000"
    property var shadows: undefined

    readonly property bool pill: QvGeometry.isPill(radius)
    readonly property int shapeKind: pill ? QvShape.Stadium : QvShape.Squircle

    implicitWidth: body.childrenRect.width + 2 * horizontalPadding
    implicitHeight: body.childrenRect.height + 2 * verticalPadding

    QvShadow {
        anchors.fill: parent
        anchors.margins: -extent
        shape: root.shapeKind
        radius: root.radius
        shadows: root.shadows !== undefined ? root.shadows : QvGlassShadows.floating(AppTheme.dark)
    }

    QvBackdropBlur {
        anchors.fill: parent
        backdrop: root.backdrop
        sigma: root.blur
        shape: root.shapeKind
        radius: root.radius
    }

    QvSquircle {
        anchors.fill: parent
        shape: root.shapeKind
        radius: root.radius
        color: root.color
        gradientTop: root.color.a > 0 ? "transparent" : AppTheme.dark ? "#9E2E2E2E" : "#B3FFFFFF"
        gradientBottom: root.color.a > 0 ? "transparent" : AppTheme.dark ? "#7A1C1C1C" : "#8FFFFFFF"
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        anchors.topMargin: root.verticalPadding
        anchors.bottomMargin: root.verticalPadding
    }

    QvSquircle {
        anchors.fill: parent
        radius: root.pill ? 999 : root.radius
        edgeStyle: AppTheme.dark ? QvShape.DarkEdge : QvShape.LightEdge
        edgeWidth: 0.8
    }
}
