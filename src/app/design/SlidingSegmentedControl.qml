import QtQuick
import Quorvane.Design

// A choice between a few short options. It never selects by itself: a tap on another segment asks
// with `requested(index)`, and the indicator moves when the owner passes `selectedIndex`. The
// indicator's two edges ride two springs, so it stretches across the way and then catches up.
Item {
    id: root

    property var labels: []
    property var icons: []
    property int selectedIndex: 0
    property real padding: 3
    property real segmentHeight: 34
    property real radius: 11
    property bool placedOnSurface: false

    readonly property int count: labels.length
    readonly property int selected: QvGeometry.clampIndex(selectedIndex, count)
    readonly property bool pill: QvGeometry.isPill(radius)
    readonly property real segmentWidth: count > 0 ? (width - 2 * padding) / count : 0
    readonly property var span: QvGeometry.indicatorSpan(lead.value, trail.value, count)
    readonly property real indicatorLeft: padding + segmentWidth * span.first
    readonly property real indicatorWidth: segmentWidth * span.count

    signal requested(int index)

    implicitWidth: Math.max(160, count * 72)
    implicitHeight: segmentHeight + 2 * padding

    QvSpringValue {
        id: lead
        spring: QvSpringValue.Desktop
        Component.onCompleted: jumpTo(root.selected)
    }

    QvSpringValue {
        id: trail
        spring: QvSpringValue.TrailingEdge
        Component.onCompleted: jumpTo(root.selected)
    }

    onSelectedChanged: {
        lead.animateTo(selected)
        trail.animateTo(selected)
    }

    QvSquircle {
        anchors.fill: parent
        shape: root.pill ? QvShape.Stadium : QvShape.Squircle
        radius: root.radius
        color: root.placedOnSurface ? AppTheme.colors.surface : AppTheme.colors.fill
    }

    QvShadow {
        x: root.indicatorLeft - extent
        y: root.padding - extent
        width: root.indicatorWidth + 2 * extent
        height: root.segmentHeight + 2 * extent
        shape: root.pill ? QvShape.Stadium : QvShape.Squircle
        radius: QvGeometry.indicatorRadius(root.radius, root.padding)
        shadows: [{ color: AppTheme.withAlpha("black", AppTheme.dark ? 0.22 : 0.06), x: 0, y: 2, blur: 12 }]
    }

    QvSquircle {
        id: indicator
        x: root.indicatorLeft
        y: root.padding
        width: root.indicatorWidth
        height: root.segmentHeight
        shape: root.pill ? QvShape.Stadium : QvShape.Squircle
        radius: QvGeometry.indicatorRadius(root.radius, root.padding)
        color: root.placedOnSurface ? AppTheme.colors.fill : AppTheme.colors.surface
    }

    Row {
        id: row
        x: root.padding
        y: root.padding
    }

    Component {
        id: segmentType
        QvSegment {}
    }

    property bool built: false

    function buildSegments() {
        for (let i = row.children.length - 1; i >= 0; --i) {
            const old = row.children[i]
            old.parent = null
            old.destroy()
        }
        for (let i = 0; i < count; ++i)
            segmentType.createObject(row, { index: i, control: root })
        built = true
    }

    Component.onCompleted: buildSegments()
    onCountChanged: if (built) buildSegments()
}
