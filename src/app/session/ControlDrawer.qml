pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quorvane.Design
import Quorvane.Session

// The live control drawer: a full-window layer with a light barrier and the drawer against its
// right edge. Made afresh on each opening, it shows the session's configuration in force and hands
// every change to the session. It closes by the barrier, Escape, its close button (which also
// commits a typed virtual-display size), and the actions that lead elsewhere.
FocusScope {
    id: drawer

    required property ViewerSession session
    // What the glass blurs: the video behind it.
    property Item backdrop: null
    property Item previousFocus: null
    property bool closing: false
    property real shown: 0
    // The typed virtual-display size; the configuration's size after every change.
    property string typedWidth: ""
    property string typedHeight: ""
    readonly property ControlDrawerModel model: drawerModel
    readonly property size localSize: {
        const size = drawerModel.localSize(drawer.width, drawer.height, Screen.devicePixelRatio)
        return Qt.size(size.width, size.height)
    }

    signal openFiles()
    signal closed()

    anchors.fill: parent
    focus: true

    function close(then) {
        if (closing)
            return
        closing = true
        openAnimation.stop()
        if (AppTheme.reducedMotion)
            finish()
        else
            closeAnimation.start()
        if (then)
            then()
    }

    function finish() {
        if (previousFocus)
            previousFocus.forceActiveFocus()
        drawer.closed()
        drawer.destroy()
    }

    function commitAndClose() {
        drawerModel.commitTypedSize(typedWidth, typedHeight)
        close()
    }

    function resetSizeFields() {
        typedWidth = String(drawerModel.width)
        typedHeight = String(drawerModel.height)
    }

    Component.onCompleted: {
        resetSizeFields()
        forceActiveFocus()
        if (AppTheme.reducedMotion)
            shown = 1
        else
            openAnimation.start()
    }

    Keys.onEscapePressed: event => {
        event.accepted = true
        drawer.close()
    }

    ControlDrawerModel {
        id: drawerModel
        session: drawer.session
        onSizeFieldsReset: drawer.resetSizeFields()
        onToast: text => QvPopups.showQvSnackBar(text, false)
    }

    DrawerColours { id: colours }

    NumberAnimation {
        id: openAnimation
        target: drawer
        property: "shown"
        to: 1
        duration: 180
        easing.type: Easing.BezierSpline
        easing.bezierCurve: QvMotion.enterCurve
    }

    NumberAnimation {
        id: closeAnimation
        target: drawer
        property: "shown"
        to: 0
        duration: 180
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
        onFinished: drawer.finish()
    }

    Rectangle {
        objectName: "drawerBarrier"
        anchors.fill: parent
        color: "#26000000"
        opacity: drawer.shown
        Accessible.role: Accessible.Button
        Accessible.name: "关闭控制面板"

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: drawer.close()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: page
        width: drawer.width
        height: drawer.height
        x: (1 - drawer.shown) * 0.08 * drawer.width
        opacity: drawer.shown
        transform: Scale {
            origin.x: page.width
            origin.y: page.height / 2
            xScale: 0.95 + 0.05 * drawer.shown
            yScale: 0.95 + 0.05 * drawer.shown
        }

        QvStreamGlassSurface {
            id: panel
            objectName: "controlDrawer"
            anchors.right: parent.right
            width: drawerModel.drawerWidth(drawer.width, drawer.height)
            height: parent.height
            radius: 16
            leftRounded: true
            blur: 18
            enableBlur: true
            strokeWidth: 0.8
            backdrop: drawer.backdrop

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: wheel => wheel.accepted = true
            }

            ControlDrawerHeader {
                id: header
                x: 14
                y: 14
                width: panel.width - 28
                model: drawerModel
                onCloseRequested: drawer.commitAndClose()
            }

            ControlDrawerTabs {
                id: tabs
                x: 14
                anchors.top: header.bottom
                anchors.topMargin: 12
                width: panel.width - 28
                current: drawerModel.tab
                onChosen: index => drawerModel.selectTab(index)
            }

            Rectangle {
                id: rule
                anchors.top: tabs.bottom
                anchors.topMargin: 12
                width: panel.width
                height: 1
                color: colours.divider
            }

            Item {
                id: bodyArea
                anchors.top: rule.bottom
                anchors.bottom: footer.top
                width: panel.width
                clip: true

                DrawerTabBody {
                    index: 0
                    current: drawerModel.tab
                    ControlDrawerQualityTab {
                        x: 14
                        y: 14
                        width: parent.width - 28
                        model: drawerModel
                    }
                }
                DrawerTabBody {
                    index: 1
                    current: drawerModel.tab
                    ControlDrawerDisplayTab {
                        x: 14
                        y: 14
                        width: parent.width - 28
                        model: drawerModel
                        localSize: drawer.localSize
                        typedWidth: drawer.typedWidth
                        typedHeight: drawer.typedHeight
                        onWidthEdited: text => drawer.typedWidth = text
                        onHeightEdited: text => drawer.typedHeight = text
                    }
                }
                DrawerTabBody {
                    index: 2
                    current: drawerModel.tab
                    ControlDrawerControlTab {
                        x: 14
                        y: 14
                        width: parent.width - 28
                        model: drawerModel
                        landscape: drawer.width > drawer.height
                        onOpenFiles: drawer.close(() => drawer.openFiles())
                        onSendClipboard: {
                            drawerModel.sendClipboard()
                            drawer.close()
                        }
                    }
                }
            }

            Item {
                id: footer
                anchors.bottom: parent.bottom
                width: panel.width
                height: 66

                Rectangle {
                    width: parent.width
                    height: 1
                    color: colours.divider
                }

                Row {
                    x: 14
                    y: 14
                    spacing: 8

                    DrawerFooterButton {
                        objectName: "refreshPicture"
                        width: (panel.width - 28 - 8) / 2
                        iconName: "arrow-clockwise"
                        label: "刷新画面"
                        onTapped: drawerModel.requestKeyframe()
                    }
                    DrawerFooterButton {
                        objectName: "drawerDisconnect"
                        width: (panel.width - 28 - 8) / 2
                        iconName: "power"
                        label: "断开连接"
                        danger: true
                        onTapped: drawer.close(() => drawerModel.leave())
                    }
                }
            }
        }
    }
}
