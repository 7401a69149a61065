import QtQuick
import Quorvane.Design

// A status dot. While active its glow breathes, 3200 ms growing and 3200 ms shrinking; under
// reduced motion, when inactive, under the test harness, while its window is hidden and while the
// app is at rest it stands still and costs nothing.
Item {
    id: root

    property bool active: false
    property color activeColor: AppTheme.colors.success
    // Alpha 0 means none given: the theme's secondary text colour.
    property color inactiveColor: "#00000000"
    property real size: 7

    readonly property color ink: active ? activeColor : inactiveColor.a > 0 ? inactiveColor : AppTheme.colors.textSecondary
    readonly property bool shown: visible && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    readonly property bool pulsing: active && !AppTheme.reducedMotion && !AppTheme.underTest && shown && QvRest.awake
    // The eased breath, 0..1.
    property real breath: 0

    readonly property real glowSpread: pulsing ? 0.5 + breath : 0.75
    readonly property real glowBlur: pulsing ? 4 + 3.5 * breath : 5.5
    readonly property real glowOpacity: pulsing ? 0.16 + 0.28 * breath : 0.28

    implicitWidth: size
    implicitHeight: size

    SequentialAnimation {
        running: root.pulsing
        loops: Animation.Infinite
        onRunningChanged: if (!running) root.breath = 0

        NumberAnimation {
            target: root
            property: "breath"
            from: 0
            to: 1
            duration: 3200
            easing.type: Easing.InOutSine
        }
        NumberAnimation {
            target: root
            property: "breath"
            from: 1
            to: 0
            duration: 3200
            easing.type: Easing.InOutSine
        }
    }

    QvShadow {
        id: glow
        visible: root.active
        anchors.centerIn: parent
        width: root.size + 2 * root.glowSpread + 2 * extent
        height: width
        shape: QvShape.Circle
        shadows: [{ color: AppTheme.withAlpha(root.ink, root.glowOpacity), x: 0, y: 0, blur: root.glowBlur }]
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.ink
    }
}
