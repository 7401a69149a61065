import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Network tab: port tunnel rules and the account's mesh rooms. Made afresh on every visit, so
// its rules and rooms start over each time.
DesktopPageContainer {
    id: root

    readonly property alias model: vm

    objectName: "networkTab"
    maxWidth: 1240

    NetworkTabViewModel {
        id: vm
        onFailed: message => QvPopups.showQvSnackBar(message, true)
    }

    // Header.
    Item {
        width: root.contentWidth
        height: Math.max(heading.implicitHeight, licenceButton.height)
        Column {
            id: heading
            width: parent.width - licenceButton.width - 16
            spacing: 4
            Text { text: "网络扩展"; textFormat: Text.PlainText; font: AppTheme.textFont(18, 700); color: AppTheme.colors.textPrimary }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: "免驱动内网端口穿透 · EasyTier 异地虚拟局域网（仅桌面端）"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12.5, 400)
                color: AppTheme.colors.textSecondary
            }
        }
        ShellButton {
            id: licenceButton
            objectName: "licenceButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            kind: "outlined"
            iconName: "file-earmark-text"
            label: "开源许可 (LGPL-3.0)"
            fontSize: 12.5
            height: 34
            onTapped: root.showLgplNotice()
        }
    }
    Item { width: 1; height: 20 }

    NetworkTunnelCard {
        width: root.contentWidth
        model: vm
        onAddRequested: root.addTunnelRule()
    }
    Item { width: 1; height: 20 }

    NetworkMeshCard {
        width: root.contentWidth
        model: vm
        onCreateRequested: root.createMeshRoom()
    }

    Component { id: ruleDialog; NetworkRuleDialog {} }
    Component { id: roomDialog; NetworkRoomDialog {} }
    Component { id: licenceDialog; NetworkLicenceDialog {} }

    TabDialogs { id: dialogs }

    function addTunnelRule() {
        dialogs.track(ShellDialogs.openWith(ruleDialog, { maxWidth: 420 }, vm))
    }

    function createMeshRoom() {
        const opened = dialogs.track(QvPopups.showQvDialog(roomDialog, { maxWidth: 400 }))
        if (opened)
            opened.closed.connect(result => { if (typeof result === "string") vm.createMeshRoom(result) })
    }

    function showLgplNotice() {
        dialogs.track(QvPopups.showQvDialog(licenceDialog, { maxWidth: 500 }))
    }
}
