import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Network tab's mesh rooms: the account's rooms with a join button each, the address of the
// last room joined, and the sign-in, loading, error and empty states. A joined room carries no
// traffic on this computer, which the card's caption says.
QvCard {
    id: root

    property NetworkTabViewModel model: null
    readonly property string listState: model ? model.meshState : "signedOut"

    signal createRequested()

    objectName: "meshCard"
    radius: 16
    padding: 18
    height: column.implicitHeight + 2 * padding

    Column {
        id: column
        width: root.width - 2 * root.padding
        spacing: 10

        Item {
            width: parent.width
            height: 34
            QvIcon { id: headIcon; anchors.verticalCenter: parent.verticalCenter; width: 17; height: 17; name: "diagram-3"; color: AppTheme.colors.primary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: headIcon.width + 10
                width: parent.width - x - actions.width - 12
                elide: Text.ElideRight
                text: "异地组网（EasyTier 虚拟局域网）"
                textFormat: Text.PlainText
                font: AppTheme.textFont(15, 700)
                color: AppTheme.colors.textPrimary
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                ShellButton {
                    objectName: "createRoomButton"
                    height: 32
                    fontSize: 12.5
                    iconName: "plus-lg"
                    label: "新建房间"
                    enabled: root.model !== null && root.model.signedIn
                    fillColor: AppTheme.colors.fillAccent
                    inkColor: AppTheme.colors.primary
                    onTapped: root.createRequested()
                }
                SmallIconButton {
                    id: refreshButton
                    objectName: "refreshRoomsButton"
                    iconName: "arrow-repeat"
                    enabled: root.model !== null && root.model.signedIn
                    interactive: enabled
                    opacity: enabled ? 1 : 0.45
                    onTapped: root.model.loadMeshNetworks()
                    HoverHandler { id: refreshHover }
                    ToolTipText { x: parent.width - width; y: -height - 6; shown: refreshHover.hovered; text: "刷新房间" }
                }
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: "独立 Sidecar 进程托管，仅下发 10.66.0.0/16 私网路由，不接管默认网关，与 Clash / Mihomo 代理完全共存。"
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 400)
            lineHeight: 1.3
            color: AppTheme.colors.textSecondary
        }
        NetworkCaption {
            objectName: "meshCaption"
            width: parent.width
            text: "当前版本加入房间只向服务登记并显示分配的虚拟 IP：本机不会启动组网进程或虚拟网卡，也不会转发任何流量。"
        }

        // The address of the room last joined.
        QvSquircle {
            objectName: "joinBanner"
            visible: root.model !== null && root.model.joinBanner !== ""
            width: parent.width
            height: bannerText.implicitHeight + 20
            radius: 10
            color: AppTheme.colors.fillAccent
            borderColor: AppTheme.colors.borderAccent
            borderWidth: AppTheme.hairline
            QvIcon { id: bannerIcon; x: 12; y: 12; width: 14; height: 14; name: "check-circle"; color: AppTheme.colors.primary }
            Text {
                id: bannerText
                objectName: "joinBannerText"
                x: bannerIcon.x + bannerIcon.width + 8
                y: 10
                width: parent.width - x - 12
                wrapMode: Text.Wrap
                text: root.model ? root.model.joinBanner : ""
                textFormat: Text.PlainText
                font: AppTheme.textFont(12.5, 600)
                color: AppTheme.colors.textPrimary
            }
        }

        // The list area: one of the sign-in note, the spinner, the error, the empty note or the rooms.
        Text {
            objectName: "meshSignedOut"
            visible: root.listState === "signedOut"
            width: parent.width
            wrapMode: Text.Wrap
            text: "请先登录账号以管理异地组网房间与虚拟 IP。"
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 400)
            color: AppTheme.colors.textSecondary
        }
        Item {
            objectName: "meshLoading"
            visible: root.listState === "loading"
            width: parent.width
            height: 56
            BusyRing { anchors.centerIn: parent; width: 22; height: 22; running: parent.visible }
        }
        Text {
            objectName: "meshError"
            visible: root.listState === "error"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.model ? root.model.meshError : ""
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 500)
            color: AppTheme.colors.error
        }
        Text {
            objectName: "meshEmpty"
            visible: root.listState === "empty"
            width: parent.width
            wrapMode: Text.Wrap
            text: "暂无异地组网房间，点击右上角「新建房间」即可一键组网。"
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 400)
            color: AppTheme.colors.textSecondary
        }
        Column {
            visible: root.listState === "rooms"
            width: parent.width
            Repeater {
                model: root.model ? root.model.meshNetworks : []
                Column {
                    id: room
                    required property var modelData
                    required property int index
                    width: parent.width
                    QvDivider { visible: room.index > 0; width: parent.width }
                    Item {
                        objectName: "meshRoom"
                        width: parent.width
                        height: 58
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - joinButton.width - 16
                            spacing: 3
                            Text { objectName: "roomName"; width: parent.width; elide: Text.ElideRight; text: room.modelData.name; textFormat: Text.PlainText; font: AppTheme.textFont(13.5, 700); color: AppTheme.colors.textPrimary }
                            Text { objectName: "roomDetail"; width: parent.width; elide: Text.ElideRight; text: room.modelData.detail; textFormat: Text.PlainText; font: AppTheme.textFont(12, 400); color: AppTheme.colors.textSecondary }
                        }
                        ShellButton {
                            id: joinButton
                            objectName: "joinRoomButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            height: 32
                            fontSize: 12.5
                            label: "加入并分配 IP"
                            onTapped: root.model.joinMeshRoom(room.index)
                        }
                    }
                }
            }
        }
    }
}
