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
    property Component capsuleLeading: hud.leading
    property Component capsuleTrailing: hud.trailing

    readonly property bool live: viewer.live
    readonly property int alignMs: AppTheme.reducedMotion ? 0 : 280

    // The session is over and the page should close; a page stack is closed here already.
    signal leaveRequested()

    // The session's panels: the HUD opens them, each panel fills in its own.
    function openControlDrawer() { return controlDrawer.open() }
    function openFileBrowser() {
        return fileBrowser.show(viewer.transfers, "文件传输 · " + viewer.displayName, screen.width, screen.height)
    }

    function enterRoute() {
        if (screen.opacity >= 1)
            viewer.routeEntered()
    }

    onOpacityChanged: enterRoute()
    Component.onCompleted: {
        viewer.start()
        nextTurn.start()
    }

    // After the page stack has begun its entrance.
    Timer {
        id: nextTurn
        interval: 0
        onTriggered: {
            screen.enterRoute()
            input.forceActiveFocus()
        }
    }

    ViewerSession {
        id: viewer
        reducedMotion: AppTheme.reducedMotion
        onLeaveRequested: {
            screen.leaveRequested()
            const owner = screen.parent
            if (owner && typeof owner["pop"] === "function")
                owner["pop"]()
        }
        // The notice stands for every change of the session: the input takes the focus again only
        // when it has moved between the fitted and the 1:1 view, not from a panel at each update.
        property bool focusedOneToOne: false
        onOneToOneChanged: {
            if (oneToOne === focusedOneToOne)
                return
            focusedOneToOne = oneToOne
            nextTurn.start()
        }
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
        }
        Binding {
            target: fitted
            property: "textureId"
            value: fitted.visible ? viewer.textureId : -1
        }

        Flickable {
            id: oneToOneView
            objectName: "oneToOneView"
            anchors.fill: parent
            visible: viewer.oneToOne
            clip: true
            // The pinch's scale, within the usual limits of a pan-and-zoom view.
            property real zoom: 1

            function zoomBy(factor, at) {
                const next = Math.max(0.8, Math.min(2.5, zoom * factor))
                // The point under the fingers stays there.
                const viewX = at.x * zoom - contentX
                const viewY = at.y * zoom - contentY
                zoom = next
                contentX = Math.max(0, Math.min(contentWidth - width, at.x * next - viewX))
                contentY = Math.max(0, Math.min(contentHeight - height, at.y * next - viewY))
            }

            contentWidth: page.width * zoom
            contentHeight: page.height * zoom
            boundsBehavior: Flickable.StopAtBounds
            // Pixels of the remote computer fall on the window's own, not between them.
            pixelAligned: true
            // Where there is more picture than window, a quick drag pans it and the remote computer
            // hears nothing of it; a press held a moment is the remote computer's, drag and all.
            pressDelay: contentWidth - width >= 1 || contentHeight - height >= 1 ? 200 : 0
            onVisibleChanged: zoom = 1

            Item {
                id: page
                width: Math.max(oneToOneView.width / oneToOneView.zoom, viewer.sourceWidth)
                height: Math.max(oneToOneView.height / oneToOneView.zoom, viewer.sourceHeight)
                scale: oneToOneView.zoom
                transformOrigin: Item.TopLeft

                ExternalTextureItem {
                    id: actualSize
                    objectName: "actualSize"
                    anchors.centerIn: parent
                    width: viewer.sourceWidth
                    height: viewer.sourceHeight
                    visible: viewer.textureId >= 0
                }
                Binding {
                    target: actualSize
                    property: "textureId"
                    value: viewer.oneToOne && actualSize.visible ? viewer.textureId : -1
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
            picture: viewer.oneToOne ? actualSize : fitted
            zoomsView: viewer.oneToOne
            onViewZoomed: (factor, position) => oneToOneView.zoomBy(factor, position)
        }
    }

    Item {
        id: veilLayer

        property Item veil: null

        function sync() {
            if (viewer.veilPresent && veil === null)
                veil = veilType.createObject(veilLayer, { objectName: "veil", session: viewer })
            else if (!viewer.veilPresent && veil !== null) {
                veil.destroy()
                veil = null
            }
        }

        anchors.fill: parent
        Component.onCompleted: sync()

        Connections {
            target: viewer
            function onChanged() { veilLayer.sync() }
        }

        Component {
            id: veilType
            ViewerVeil {}
        }
    }

    ViewerHud {
        id: hud
        anchors.fill: parent
        session: viewer
        onOpenControlDrawer: screen.openControlDrawer()
        onOpenFileBrowser: screen.openFileBrowser()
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
            // The live capsule is glass over the picture.
            backdrop: videoArea
            enabled: hud.rules.capsuleShown
            opacity: hud.rules.capsuleShown ? 1 : 0
            // A window too narrow for the whole bar shows it smaller.
            scale: Math.min(1, (capsuleLayer.width - 16) / Math.max(1, width))
            transformOrigin: Item.Top
            transform: Translate {
                y: hud.rules.capsuleShown ? 0 : -1.6 * capsule.height
                Behavior on y {
                    NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 220; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
                }
            }

            HoverHandler {
                onHoveredChanged: if (hud.rules.capsuleShown) hud.rules.reveal(!hovered)
            }
            // The capsule keeps every pointer event over it, also between its buttons.
            MouseArea {
                anchors.fill: parent
                z: -1
                hoverEnabled: true
                acceptedButtons: Qt.AllButtons
                onWheel: wheel => wheel.accepted = true
            }
            Behavior on opacity {
                NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 180 }
            }

            Behavior on y {
                NumberAnimation { duration: screen.alignMs; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
            }
        }
    }

    LiveFileTransferModal {
        id: fileBrowser
    }

    LiveTransferCornerPill {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 16
        controller: viewer.transfers
        backdrop: videoArea
        onOpen: screen.openFileBrowser()
    }

    DropOverlay {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: hud.rules.dragHover
        title: hud.rules.dropTitle
    }

    ControlDrawerHost {
        id: controlDrawer
        session: viewer
        area: screen
        backdrop: videoArea
        onOpenFiles: screen.openFileBrowser()
    }
}
