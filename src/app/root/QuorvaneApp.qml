import QtQuick
import Quorvane.Design
import Quorvane.Root

// The root view: the screen of the view model's key, switched with a short fade and scale (none
// under reduced motion) whenever the key changes, and the window's overlay for dialogs and toasts.
// A rebuild with the same key keeps the screen and its state.
Item {
    id: root

    property RootViewModel model: null

    readonly property int switchDuration: AppTheme.reducedMotion ? 0 : 280
    property bool firstShown: true
    readonly property var currentScreen: firstShown ? first.item : second.item

    function show(loader) {
        if (root.model.screenIsPlaceholder)
            loader.setSource(root.model.screenSource, { screenKey: root.model.screenKey })
        else
            loader.setSource(root.model.screenSource)
    }

    // A screen that cannot be made still leaves the window usable: its key's placeholder stands in.
    function fallBack(loader) {
        if (root.model)
            loader.setSource(root.model.placeholderSource, { screenKey: root.model.screenKey })
    }

    function switchScreen() {
        const incoming = firstShown ? second : first
        const outgoing = firstShown ? first : second
        show(incoming)
        firstShown = !firstShown
        if (switchDuration === 0) {
            outgoing.source = ""
            incoming.reveal = 1
            return
        }
        incoming.reveal = 0
        outgoing.reveal = 1
        enter.target = incoming
        leave.target = outgoing
        switching.restart()
    }

    Component.onCompleted: if (model) show(first)

    Connections {
        target: root.model
        function onScreenChanged() { root.switchScreen() }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.colors.background
    }

    Item {
        id: screens
        anchors.fill: parent

        Loader {
            id: first

            property real reveal: 1

            onStatusChanged: if (status === Loader.Error) root.fallBack(first)

            anchors.fill: parent
            opacity: reveal
            scale: 0.985 + 0.015 * reveal
        }
        Loader {
            id: second

            property real reveal: 0

            onStatusChanged: if (status === Loader.Error) root.fallBack(second)

            anchors.fill: parent
            opacity: reveal
            scale: 0.985 + 0.015 * reveal
        }
    }

    ParallelAnimation {
        id: switching

        NumberAnimation {
            id: enter
            property: "reveal"
            to: 1
            duration: root.switchDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: QvMotion.enterCurve
        }
        NumberAnimation {
            id: leave
            property: "reveal"
            to: 0
            duration: root.switchDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: QvMotion.exitCurve
        }
        onFinished: (root.firstShown ? second : first).source = ""
    }

    QvOverlayHost {
        anchors.fill: parent
        backdrop: screens
    }
}
