import QtQuick
import Quorvane.Bridge
import Quorvane.Design
import Quorvane.Session

// The full-window screen of a live session: the remote picture, fitted or at 1:1, the veil over
// it until the session is live, and the session capsule. Push it with a device code, password and
// display name; it connects by itself when `autoConnect` is set, and closes its page when the
// session is left. The session's panels plug in through the capsule rows and the corner slot.
Item {
    id: screen

    property alias deviceId: viewer.deviceId
    property alias password: viewer.password
    property alias displayName: viewer.displayName
    property alias autoConnect: viewer.autoConnect
    readonly property ViewerSession session: viewer
    // Places for the session's panels.
    property Component capsuleLeading: null
    property Component capsuleTrailing: null
    property Component cornerPanel: null

    readonly property bool live: viewer.live
    readonly property int alignMs: AppTheme.reducedMotion ? 0 : 280

    // The session is over and the page should close; a page stack is closed here already.
    signal leaveRequested()

    function enterRoute() {
        if (screen.opacity >= 1)
            viewer.routeEntered()
    }

    onOpacityChanged: enterRoute()
    Component.onCompleted: {
        viewer.start()
        Qt.callLater(enterRoute)
        Qt.callLater(() => input.forceActiveFocus())
    }

    ViewerSession {
        id: viewer
        reducedMotion: AppTheme.reducedMotion
        onLeaveRequested: {
            screen.leaveRequested()
            if (screen.parent && typeof screen.parent.pop === "function")
                screen.parent.pop()
        }
        onOneToOneChanged: Qt.callLater(() => input.forceActiveFocus())
    }

    Rectangle {
        anchors.fill: parent
        color: "#050608"
    }

    Item {
        id: videoArea
        objectName: "videoArea"
        anchors.fill: parent

        ExternalTextureItem {
            id: fitted
            anchors.fill: parent
            visible: !viewer.oneToOne && viewer.textureId >= 0
            textureId: visible ? viewer.textureId : -1
        }

        Flickable {
            id: oneToOneView
            objectName: "oneToOneView"
            anchors.fill: parent
            visible: viewer.oneToOne
            clip: true
            contentWidth: page.width
            contentHeight: page.height
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: page
                width: Math.max(oneToOneView.width, viewer.sourceWidth)
                height: Math.max(oneToOneView.height, viewer.sourceHeight)

                ExternalTextureItem {
                    id: actualSize
                    objectName: "actualSize"
                    anchors.centerIn: parent
                    width: viewer.sourceWidth
                    height: viewer.sourceHeight
                    visible: viewer.textureId >= 0
                    textureId: viewer.oneToOne && visible ? viewer.textureId : -1
                }
            }
        }

        SessionInputArea {
            id: input
            objectName: "sessionInput"
            parent: viewer.oneToOne ? page : videoArea
            anchors.fill: parent
            focus: true
            session: viewer
            picture: viewer.oneToOne ? actualSize : null
        }
    }

    Loader {
        id: veilLoader
        anchors.fill: parent
        active: viewer.veilPresent
        sourceComponent: ViewerVeil {
            objectName: "veil"
            device: viewer.veilDevice
            level: viewer.veilBlur
            opacity: viewer.veilOpacity
            enabled: !viewer.live

            Behavior on level {
                NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 180; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
            Behavior on opacity {
                NumberAnimation { duration: viewer.veilFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
            onOpacityChanged: if (opacity === 0) Qt.callLater(viewer.veilFaded)
        }
    }

    Item {
        id: capsuleLayer
        anchors.fill: parent

        QvSessionCapsule {
            id: capsule
            objectName: "capsule"
            x: (capsuleLayer.width - width) / 2
            y: screen.live ? 12 : (capsuleLayer.height - height) / 2
            mode: viewer.capsuleMode
            heroTag: viewer.deviceId.trim() !== "" ? QvCapsuleLook.heroTagFor(viewer.deviceId) : ""
            online: true
            expanded: true
            title: viewer.displayName
            status: viewer.statusLine
            metrics: viewer.metricsLine
            connected: viewer.connected
            isRelay: viewer.isRelay
            rttHistory: viewer.rttHistory
            leading: screen.capsuleLeading
            trailing: screen.capsuleTrailing
            canRetry: viewer.hasError
            canBack: viewer.hasError
            onRetry: viewer.retry()
            onBack: viewer.disconnectAndBack()

            Behavior on y {
                NumberAnimation { duration: screen.alignMs; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
        }
    }

    Loader {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 16
        sourceComponent: screen.cornerPanel
    }
}
