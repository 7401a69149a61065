import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Remote tab: this computer's credentials beside the card that connects to another one, then
// the account's computers and the recent other devices.
DesktopPageContainer {
    id: root

    property ConnectFlow connectFlow: null
    signal selectTab(int index)

    readonly property bool sideBySide: vm.sideBySide(contentWidth)
    readonly property int columns: vm.columnsFor(contentWidth)

    RemoteTabViewModel {
        id: vm
        flow: root.connectFlow
        onToast: (text, isError) => QvPopups.showQvSnackBar(text, isError)
    }

    component SectionTitle: Text {
        textFormat: Text.PlainText
        font: AppTheme.textFont(15, 700)
        color: AppTheme.colors.textPrimary
    }

    TabDialogs { id: dialogs }

    // The two cards, side by side from 740 on and then equally high.
    Item {
        width: root.contentWidth
        height: root.sideBySide ? Math.max(hostCard.implicitHeight, connectCard.implicitHeight)
                                : hostCard.implicitHeight + 16 + connectCard.implicitHeight
        ThisComputerCard {
            id: hostCard
            objectName: "hostCard"
            width: root.sideBySide ? (root.contentWidth - 16) / 2 : root.contentWidth
            height: root.sideBySide ? parent.height : implicitHeight
            dialogs: dialogs
            onSelectTab: index => root.selectTab(index)
        }
        ConnectCard {
            id: connectCard
            objectName: "connectCard"
            vm: vm
            dialogs: dialogs
            x: root.sideBySide ? hostCard.width + 16 : 0
            y: root.sideBySide ? 0 : hostCard.height + 16
            width: hostCard.width
            height: root.sideBySide ? parent.height : implicitHeight
        }
    }
    Item { width: 1; height: 28 }

    Item {
        width: root.contentWidth
        height: 30
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            SectionTitle { anchors.verticalCenter: parent.verticalCenter; text: "本账号可控设备" }
            Item {
                objectName: "onlinePill"
                visible: vm.onlineCount > 0
                anchors.verticalCenter: parent.verticalCenter
                width: onlineText.implicitWidth + 14
                height: 20
                QvSquircle { anchors.fill: parent; radius: 999; color: AppTheme.withAlpha(AppTheme.colors.success, 0.12) }
                Text { id: onlineText; anchors.centerIn: parent; text: vm.onlineCount + " 台在线"; textFormat: Text.PlainText; font: AppTheme.textFont(11, 600); color: AppTheme.colors.success }
            }
            // Always there; it gives way to the buttons at the right by eliding.
            Text {
                objectName: "accountCaption"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, accountActions.x - x - 16))
                elide: Text.ElideRight
                text: "同账号免密直连 · 自动识别局域网"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12, 400)
                color: AppTheme.colors.textSecondary
            }
        }
        Row {
            id: accountActions
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Item {
                width: refresh.width
                height: refresh.height
                ShellButton { id: refresh; objectName: "refreshDevices"; kind: "text"; label: "刷新"; iconName: vm.loading ? "" : "arrow-clockwise"; fontSize: 12.5; height: 30; onTapped: vm.refreshDevices() }
                BusyRing { visible: vm.loading; running: vm.loading; x: 6; anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12 }
            }
            ShellButton { objectName: "manageAll"; kind: "text"; label: "管理全部 ›"; fontSize: 12.5; height: 30; onTapped: root.selectTab(1) }
        }
    }
    Item { width: 1; height: 12 }

    DesktopEqualHeightGrid {
        objectName: "accountGrid"
        width: root.contentWidth
        visible: vm.accountDevices.length > 0
        columns: root.columns
        spacing: 16
        Repeater {
            model: vm.accountDevices
            AccountDeviceCard {
                required property var modelData
                required property int index
                objectName: "accountCard" + index
                entry: modelData
            }
            onItemAdded: (index, item) => {
                item.connectRequested.connect(() => vm.connectAccount(index))
            }
        }
    }
    Item {
        objectName: "emptyHint"
        visible: vm.accountDevices.length === 0
        width: root.contentWidth
        height: hintText.implicitHeight + 32
        QvSquircle { anchors.fill: parent; radius: 12; color: "transparent"; borderColor: AppTheme.colors.border; borderWidth: AppTheme.hairline }
        QvIcon { id: hintIcon; x: 16; y: 17; width: 16; height: 16; name: "inbox"; color: AppTheme.colors.textSecondary }
        Text {
            id: hintText
            anchors.left: hintIcon.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 16
            wrapMode: Text.Wrap
            text: "在其他电脑登录同一账号并启动被控引擎后，设备会自动出现在这里并支持一键免密连接。"
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 400)
            color: AppTheme.colors.textSecondary
        }
    }

    Item { width: 1; height: 28; visible: vm.recentDevices.length > 0 }
    Item {
        visible: vm.recentDevices.length > 0
        width: root.contentWidth
        height: 30
        SectionTitle { anchors.verticalCenter: parent.verticalCenter; text: "最近连接的其他设备" }
        ShellButton {
            objectName: "viewAll"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            kind: "text"
            label: "查看全部 (" + vm.savedCount + ") ›"
            fontSize: 12.5
            height: 30
            onTapped: root.selectTab(1)
        }
    }
    Item { width: 1; height: 12; visible: vm.recentDevices.length > 0 }
    DesktopEqualHeightGrid {
        objectName: "recentGrid"
        width: root.contentWidth
        visible: vm.recentDevices.length > 0
        columns: root.columns
        spacing: 16
        Repeater {
            model: vm.recentDevices
            RecentDeviceCard {
                required property var modelData
                required property int index
                objectName: "recentCard" + index
                entry: modelData
            }
            onItemAdded: (index, item) => {
                item.connectRequested.connect(() => vm.connectRecent(index))
            }
        }
    }
}
