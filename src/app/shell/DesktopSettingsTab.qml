import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Settings tab: the account card, the theme, the host agent's settings, what closing the
// window does, and the legal documents.
DesktopPageContainer {
    id: root

    SettingsViewModel { id: vm }

    Text {
        text: "系统设置"
        textFormat: Text.PlainText
        font: AppTheme.textFont(18, 700)
        color: AppTheme.colors.textPrimary
    }
    Item { width: 1; height: 20 }
    AccountProfileCard { width: root.contentWidth; dialogs: dialogs }
    Item { width: 1; height: 20 }
    QvCard {
        width: root.contentWidth
        height: 70
        padding: 18
        Item {
            width: root.contentWidth - 36
            height: 34
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "外观主题"
                textFormat: Text.PlainText
                font: AppTheme.textFont(14, 600)
                color: AppTheme.colors.textPrimary
            }
            SlidingSegmentedControl {
                objectName: "themeChoice"
                anchors.right: parent.right
                width: 248
                labels: ["跟随系统", "浅色", "深色"]
                selectedIndex: vm.themeIndex
                padding: 3
                segmentHeight: 34
                radius: 11
                onRequested: index => vm.setThemeIndex(index)
            }
        }
    }
    Item { width: 1; height: 20 }
    QvGroupedCard {
        width: root.contentWidth
        dividerIndent: 16
        rows: [
            Item {
                height: portTile.height
                QvListTile {
                    id: portTile
                    objectName: "portRow"
                    width: parent.width
                    rightPadding: 80
                    title: "本机被控 UDP 端口"
                    subtitle: String(vm.hostUdpPort)
                    iconName: "hdd-network"
                }
                ShellButton {
                    objectName: "editPort"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "outlined"
                    label: "修改"
                    fontSize: 12
                    height: 30
                    onTapped: root.editPort()
                }
            },
            Item {
                height: autoStartTile.height
                QvListTile {
                    id: autoStartTile
                    objectName: "autoStartRow"
                    width: parent.width
                    rightPadding: 80
                    title: "登录后自动启动被控服务"
                    iconName: "play-fill"
                    interactive: true
                    onTapped: vm.setHostAutoStart(!vm.hostAutoStart)
                }
                QvSwitch {
                    objectName: "autoStartSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    checked: vm.hostAutoStart
                    accessibleName: "登录后自动启动被控服务"
                    onRequested: wanted => vm.setHostAutoStart(wanted)
                }
            },
            Item {
                id: closeRow
                objectName: "closeRow"
                readonly property bool narrow: width < 560
                height: closeColumn.implicitHeight + 24
                implicitHeight: height
                QvIcon { x: 16; y: 14; width: 19; height: 19; name: "box-arrow-right"; color: AppTheme.colors.textPrimary }
                Column {
                    id: closeColumn
                    x: 47
                    y: 12
                    width: parent.width - 47 - 16
                    spacing: 8
                    Item {
                        width: parent.width
                        height: Math.max(texts.height, closeRow.narrow ? 0 : 34)
                        Column {
                            id: texts
                            width: parent.width - (closeRow.narrow ? 0 : 280)
                            anchors.verticalCenter: parent.verticalCenter
                            Text { text: "关闭主窗口时"; textFormat: Text.PlainText; font: AppTheme.textFont(13.5, 500); color: AppTheme.colors.textPrimary }
                            Text {
                                objectName: "closeCaption"
                                width: parent.width
                                elide: Text.ElideRight
                                text: vm.closeCaption
                                textFormat: Text.PlainText
                                font: AppTheme.textFont(11.5, 400)
                                color: AppTheme.colors.textSecondary
                            }
                        }
                        SlidingSegmentedControl {
                            objectName: "closeChoice"
                            visible: !closeRow.narrow
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 264
                            labels: ["每次询问", "缩小到托盘", "直接关闭"]
                            selectedIndex: vm.closeIndex
                            onRequested: index => vm.setCloseIndex(index)
                        }
                    }
                    SlidingSegmentedControl {
                        objectName: "closeChoiceNarrow"
                        visible: closeRow.narrow
                        width: 264
                        labels: ["每次询问", "缩小到托盘", "直接关闭"]
                        selectedIndex: vm.closeIndex
                        onRequested: index => vm.setCloseIndex(index)
                    }
                }
            }
        ]
    }
    Item { width: 1; height: 14 }
    QvSquircle {
        objectName: "aboutBox"
        width: root.contentWidth
        height: Math.max(aboutTexts.implicitHeight, links.height) + 28
        radius: 12
        color: AppTheme.colors.surface
        borderColor: AppTheme.colors.hairline
        borderWidth: AppTheme.hairline
        QvIcon { x: 18; anchors.verticalCenter: parent.verticalCenter; width: 20; height: 20; name: "info-circle"; color: AppTheme.colors.textPrimary }
        Column {
            id: aboutTexts
            x: 50
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 50 - links.width - 18 - 8
            Text { text: "关于与服务协议"; textFormat: Text.PlainText; font: AppTheme.textFont(13.5, 600); color: AppTheme.colors.textPrimary }
            Text { width: parent.width; elide: Text.ElideRight; text: "随时查阅用户服务协议与端到端加密隐私政策"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 400); color: AppTheme.colors.textSecondary }
        }
        Row {
            id: links
            anchors.right: parent.right
            anchors.rightMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            ShellButton { objectName: "openAgreement"; kind: "text"; label: "用户服务协议"; fontSize: 12.5; inkColor: AppTheme.colors.secondary; onTapped: dialogs.track(ShellDialogs.showLegalDocumentDialog(false)) }
            ShellButton { objectName: "openPrivacy"; kind: "text"; label: "隐私政策"; fontSize: 12.5; inkColor: AppTheme.colors.secondary; onTapped: dialogs.track(ShellDialogs.showLegalDocumentDialog(true)) }
        }
    }

    Component { id: portDialog; PortDialog {} }
    TabDialogs { id: dialogs }

    function editPort() {
        const dialog = dialogs.track(ShellDialogs.openWith(portDialog, { maxWidth: 380 }, String(vm.hostUdpPort)))
        if (dialog)
            dialog.closed.connect(result => { if (typeof result === "string") vm.savePort(result) })
    }
}
