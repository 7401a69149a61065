import QtQuick
import Quorvane.Design
import Quorvane.Session

// The session's HUD bar, in the two rows that the capsule shows around its live status, and the
// strip along the window's top edge that brings a hidden bar back. The rules are ViewerHudState's.
Item {
    id: root

    property ViewerSession session: null
    readonly property ViewerHudState rules: hudState
    readonly property Component leading: leadingRow
    readonly property Component trailing: trailingRow

    signal openControlDrawer()
    signal openFileBrowser()

    ViewerHudState {
        id: hudState
        session: root.session
    }

    // Notices the pointer only: the picture below still gets every event.
    PointerStrip {
        objectName: "hudRevealStrip"
        width: parent.width
        height: 18
        onEntered: hudState.reveal(false)
    }

    // The rows are made inside the capsule, from where these names are reached through the rows'
    // creation context. This file must not declare its components bound: the capsule's loader gives
    // each row a context of its own, which a bound component refuses ("Cannot instantiate bound
    // component outside its creation context"), and the bar would be empty.
    // qmllint disable unqualified
    Component {
        id: leadingRow

        Row {
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudHome"
                label: "← 主页"
                onTapped: root.session.disconnectAndBack()
            }
            HudDivider { anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Component {
        id: trailingRow

        Row {
            spacing: 2

            HudDivider { anchors.verticalCenter: parent.verticalCenter }
            SlidingSegmentedControl {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudFit"
                width: 100
                height: 26
                padding: 2
                segmentHeight: 22
                radius: 999
                labels: ["适应", "1:1"]
                selectedIndex: root.session.oneToOne ? 1 : 0
                onRequested: index => root.session.oneToOne = index === 1
            }
            HudDivider { anchors.verticalCenter: parent.verticalCenter }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudQuality"
                label: hudState.qualityLabel
                onTapped: root.openControlDrawer()
            }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudFiles"
                label: hudState.filesLabel
                accent: hudState.filesAccent
                onTapped: root.openFileBrowser()
            }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudScreenOff"
                label: hudState.screenOffLabel
                accent: hudState.screenOffAccent
                onTapped: hudState.toggleScreenOff()
            }
            HudDivider { anchors.verticalCenter: parent.verticalCenter }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudWin"
                label: "Win"
                onTapped: hudState.sendWindowsKey()
            }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudTaskView"
                label: "任务视图"
                onTapped: hudState.sendTaskView()
            }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudAltTab"
                label: "Alt+Tab"
                onTapped: hudState.sendAltTab()
            }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudCtrlAltDel"
                label: "Ctrl+Alt+Del"
                onTapped: hudState.sendCtrlAltDel()
            }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudKeyframe"
                label: "关键帧"
                onTapped: hudState.requestKeyframe()
            }
            HudDivider { anchors.verticalCenter: parent.verticalCenter }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudPin"
                label: hudState.pinLabel
                accent: hudState.pinned
                onTapped: hudState.togglePin()
            }
            HudButton {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "hudDisconnect"
                label: "断开"
                danger: true
                onTapped: root.session.disconnectAndBack()
            }
        }
    }
    // qmllint enable unqualified
}
