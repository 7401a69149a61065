import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Where the shell's live sessions open: each request of the connect flow becomes a page of the
// session screen over the whole window, faded and grown in from 0.92 (at once under reduced
// motion). The page closes itself through `pop`.
Item {
    id: root

    // The session screen; by default the app's own.
    property url viewerSource: "qrc:/qt/qml/Quorvane/Session/ViewerScreen.qml"
    readonly property ConnectFlow flow: connectFlow
    property Item page: null
    property real shown: 0
    readonly property int duration: AppTheme.reducedMotion ? 0 : 280

    objectName: "viewerHost"
    visible: page !== null

    ConnectFlow {
        id: connectFlow
        onNotice: text => QvPopups.showQvSnackBar(text, false)
        onViewerRequested: properties => root.openViewer(properties)
    }

    // `closed`, when given, is told of the screen's end in place of the connect flow.
    function openViewer(properties, closed) {
        const component = Qt.createComponent(root.viewerSource)
        const made = component.status === Component.Ready
            ? component.createObject(root, {
                  deviceId: properties.deviceId,
                  password: properties.password,
                  displayName: properties.displayName,
                  autoConnect: properties.autoConnect,
                  width: Qt.binding(() => root.width),
                  height: Qt.binding(() => root.height)
              })
            : null
        if (!made) {
            console.warn("the session screen cannot be made: " + component.errorString())
            closed ? closed() : connectFlow.viewerClosed()
            return
        }
        if (root.page)
            root.page.destroy()
        made.opacity = Qt.binding(() => root.shown)
        made.scale = Qt.binding(() => 0.92 + 0.08 * root.shown)
        made.Component.destruction.connect(() => closed ? closed() : connectFlow.viewerClosed())
        root.page = made
        closing.stop()
        opening.restart()
    }

    // Called by the session screen when it is left.
    function pop() {
        if (root.page)
            closing.restart()
    }

    NumberAnimation { id: opening; target: root; property: "shown"; from: 0; to: 1; duration: root.duration; easing.type: Easing.OutCubic }
    SequentialAnimation {
        id: closing
        NumberAnimation { target: root; property: "shown"; to: 0; duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.exitCurve }
        ScriptAction {
            script: {
                const old = root.page
                root.page = null
                if (old)
                    old.destroy()
            }
        }
    }
}
