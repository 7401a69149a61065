import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Where a screen's live sessions open: the design system's page stack over `base`, the screen's
// own content. Each request of the connect flow pushes the session screen with the live-session
// route, so that the chosen device's wallpaper and capsule fly into it from their card, and the
// card's badge fades as it is covered. The session screen closes its page through `pop`.
QvPageStack {
    id: root

    // The session screen; by default the app's own.
    property url viewerSource: "qrc:/qt/qml/Quorvane/Session/ViewerScreen.qml"
    readonly property ConnectFlow flow: connectFlow
    // The open session screen, if any.
    readonly property Item viewer: depth > 1 ? currentPage : null

    objectName: "sessionRoute"

    ConnectFlow {
        id: connectFlow
        onNotice: text => QvPopups.showQvSnackBar(text, false)
        onViewerRequested: properties => root.openViewer(properties)
    }

    // `closed`, when given, is told of the screen's end in place of the connect flow.
    function openViewer(properties, closed) {
        const component = Qt.createComponent(root.viewerSource)
        const made = component.status === Component.Ready
            ? root.push(component, {
                  deviceId: properties.deviceId,
                  password: properties.password,
                  displayName: properties.displayName,
                  autoConnect: properties.autoConnect
              }, true)
            : null
        if (!made) {
            console.warn("the session screen cannot be made: " + component.errorString())
            closed ? closed() : connectFlow.viewerClosed()
            return
        }
        made.Component.destruction.connect(() => closed ? closed() : connectFlow.viewerClosed())
    }
}
