import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvane.Design

// An icon that changes with a blurred scale-and-fade morph; a new colour alone changes at once.
Item {
    id: root

    property string name: ""
    property real size: 18
    property color color: AppTheme.colors.textPrimary
    property real rotationTurns: 0

    property string previousName: ""
    property real progress: 1

    implicitWidth: size
    implicitHeight: size

    onNameChanged: {
        if (AppTheme.reducedMotion || !completed) {
            previousName = ""
            progress = 1
            return
        }
        morph.restart()
    }
    property bool completed: false
    Component.onCompleted: completed = true

    NumberAnimation {
        id: morph
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 150
        easing.type: Easing.BezierSpline
        easing.bezierCurve: QvMotion.enterCurve
        onStopped: root.previousName = root.name
    }

    component Glyph: Item {
        id: glyph

        property string glyphName
        property real p: 1
        property color tint
        property real turns: 0
        readonly property var look: QvGeometry.morph(p, turns)

        anchors.fill: parent
        opacity: look.opacity
        scale: look.scale
        rotation: look.degrees

        QvIcon {
            id: icon
            anchors.fill: parent
            name: glyph.glyphName
            color: glyph.tint
        }
        ShaderEffectSource {
            id: iconTexture
            anchors.fill: parent
            sourceItem: glyph.look.blur > 0 ? icon : null
            hideSource: true
            visible: false
        }
        GaussianBlur {
            anchors.fill: parent
            visible: glyph.look.blur > 0
            source: iconTexture
            deviation: glyph.look.blur
            radius: 4
            samples: 9
        }
    }

    Glyph {
        visible: morph.running && root.previousName !== ""
        glyphName: root.previousName
        p: 1 - root.progress
        tint: root.color
        turns: root.rotationTurns
    }
    Glyph {
        glyphName: root.name
        p: morph.running ? root.progress : 1
        tint: root.color
        turns: root.rotationTurns
    }
}
