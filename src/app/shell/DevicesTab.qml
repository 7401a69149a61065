import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Devices tab: the account's computers and the saved devices, with search and filter. Sessions
// start through the shell's connect flow.
DesktopPageContainer {
    id: root

    // The shell's connect flow, which every session starts through.
    property ConnectFlow connectFlow: null

    readonly property alias model: vm
    readonly property int accountColumns: contentWidth >= 1120 ? 4 : contentWidth >= 820 ? 3 : contentWidth >= 540 ? 2 : 1
    readonly property int savedColumns: contentWidth >= 820 ? 3 : contentWidth >= 540 ? 2 : 1

    objectName: "devicesTab"
    maxWidth: 1240

    DevicesTabViewModel {
        id: vm
        onFailed: message => QvPopups.showQvSnackBar(message, true)
        onConnectRequested: (code, name, hostIp, hostPort, isP2p, password) => {
            if (root.connectFlow)
                root.connectFlow.connectTo({ deviceId: code, displayName: name, hostIp: hostIp, hostPort: hostPort, isP2p: isP2p, password: password })
        }
    }

    // Header.
    Item {
        width: root.contentWidth
        height: 52
        Column {
            spacing: 4
            Text { text: "我的设备"; textFormat: Text.PlainText; font: AppTheme.textFont(18, 700); color: AppTheme.colors.textPrimary }
            Text { text: "同账号电脑自动上线免密连接，并自动识别局域网 / P2P"; textFormat: Text.PlainText; font: AppTheme.textFont(12.5, 400); color: AppTheme.colors.textSecondary }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            DevicesChip {
                objectName: "refreshDevices"
                label: "刷新状态"
                iconName: "arrow-clockwise"
                busy: vm.loading
                onTapped: vm.refresh()
            }
            DevicesChip {
                objectName: "addDevice"
                label: "添加远程电脑"
                glyph: "+"
                onTapped: root.showEditor(null)
            }
        }
    }
    Item { width: 1; height: 18 }

    // Search and filter.
    Item {
        width: root.contentWidth
        height: 40
        QvTextField {
            id: search
            objectName: "deviceSearch"
            width: parent.width - filterControl.width - 12
            hint: "搜索设备名、设备码、显卡或 IP..."
            prefix: Component { QvIcon { width: 14; height: 14; name: "search"; color: AppTheme.colors.textSecondary } }
            onTextChanged: vm.query = text
        }
        SlidingSegmentedControl {
            id: filterControl
            objectName: "deviceFilter"
            anchors.right: parent.right
            width: 240
            labels: ["全部", "在线", "局域网"]
            selectedIndex: vm.filter
            segmentHeight: 40
            padding: 3
            radius: 10
            placedOnSurface: true
            onRequested: index => vm.filter = index
        }
    }
    Item { width: 1; height: 24 }

    // Account devices.
    Row {
        spacing: 8
        Text { objectName: "accountHeading"; text: "同账号可控设备 (" + vm.accountDevices.length + ")"; textFormat: Text.PlainText; font: AppTheme.textFont(14.5, 700); color: AppTheme.colors.textPrimary }
        Text { anchors.baseline: parent.children[0].baseline; text: "免密一键远控"; textFormat: Text.PlainText; font: AppTheme.textFont(12, 400); color: AppTheme.colors.textSecondary }
    }
    Item { width: 1; height: 12 }
    DesktopEqualHeightGrid {
        objectName: "accountGrid"
        width: root.contentWidth
        visible: vm.accountDevices.length > 0
        columns: root.accountColumns
        spacing: 16
        Repeater {
            model: vm.accountDevices
            AccountDeviceCard {
                required property var modelData
                entry: modelData
                radius: 16
                buttonHeight: 36
            }
            onItemAdded: (index, item) => {
                item.connectRequested.connect(() => vm.connectAccountDevice(item.entry.deviceId))
                item.removeRequested.connect(() => vm.removeAccountDevice(item.entry.deviceId))
            }
        }
    }
    DevicesEmptyNote {
        objectName: "accountEmpty"
        visible: vm.accountDevices.length === 0
        width: root.contentWidth
        text: "暂无已同步的同账号电脑，启动其他电脑的 Quorvane 并登录相同账号即可自动显示。"
    }
    Item { width: 1; height: 28 }

    // Saved devices.
    Text { objectName: "savedHeading"; text: "收藏与历史设备 (" + vm.savedDevices.length + ")"; textFormat: Text.PlainText; font: AppTheme.textFont(14.5, 700); color: AppTheme.colors.textPrimary }
    Item { width: 1; height: 12 }
    DesktopEqualHeightGrid {
        objectName: "savedGrid"
        width: root.contentWidth
        visible: vm.savedDevices.length > 0
        columns: root.savedColumns
        spacing: 16
        Repeater {
            model: vm.savedDevices
            DevicesSavedCard {
                required property var modelData
                required property int index
                objectName: "savedCard" + index
                device: modelData
            }
            onItemAdded: (index, item) => {
                item.connect.connect(() => vm.connectSaved(item.device.id))
                item.edit.connect(() => root.showEditor(item.device))
                item.favorite.connect(() => vm.toggleFavorite(item.device.id))
                item.remove.connect(() => vm.removeSaved(item.device.id))
            }
        }
    }
    DevicesEmptyNote {
        objectName: "savedEmpty"
        visible: vm.savedDevices.length === 0
        width: root.contentWidth
        iconName: "pc-display-horizontal"
        text: "暂无匹配的收藏或历史设备"
    }

    Component {
        id: editorFor
        DevicesEditDialog {}
    }

    TabDialogs { id: dialogs }

    function showEditor(existing) {
        dialogs.track(ShellDialogs.openWith(editorFor, { maxWidth: 420 }, { model: vm, existing: existing }))
    }
}
