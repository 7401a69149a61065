import QtQuick
import Quorvane.Design
import Quorvane.Shell

// This computer's credentials for someone who wants to control it: the device code and temporary
// password, the one-time assist link, the QR pairing code and the agent's badges.
QvCard {
    id: root

    // The tab's: the pairing code goes with the tab.
    required property TabDialogs dialogs

    signal selectTab(int index)

    padding: 20
    implicitHeight: Math.max(382, body.implicitHeight + 40)

    HostCardViewModel {
        id: vm
        onToast: (text, isError) => QvPopups.showQvSnackBar(text, isError)
    }

    Component {
        id: qrDialog
        QrPairDialog {}
    }

    function showQrPairModal() {
        root.dialogs.track(QvPopups.showQvDialog(qrDialog, {
            maxWidth: 310,
            barrierColor: Qt.rgba(0, 0, 0, 0.54),
            barrierName: "关闭扫码弹窗",
            duration: 240,
            fromScale: 0.92,
            outCubic: true
        }))
    }

    Column {
        id: body
        width: root.width - 40
        spacing: 14

        Item {
            width: parent.width
            height: 42
            Column {
                spacing: 4
                Text { text: "本机被控凭证"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 600); color: AppTheme.colors.textSecondary }
                Text { text: "允许他人连接此电脑"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
            }
            TapScale {
                objectName: "scanChip"
                anchors.right: parent.right
                width: scanRow.implicitWidth + 20
                height: 28
                interactive: true
                pressedScale: 0.95
                accessibleName: "手机扫码"
                onTapped: root.showQrPairModal()
                QvSquircle { width: parent.width; height: 28; radius: 9; color: AppTheme.colors.fill; borderColor: AppTheme.colors.border; borderWidth: AppTheme.hairline }
                Row {
                    id: scanRow
                    x: 10
                    height: 28
                    spacing: 5
                    QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 13; height: 13; name: "qr-code-scan"; color: AppTheme.colors.textPrimary }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "手机扫码"; textFormat: Text.PlainText; font: AppTheme.textFont(12, 600); color: AppTheme.colors.textPrimary }
                }
            }
        }

        // The device code in three boxes.
        Column {
            width: parent.width
            spacing: 8
            Item {
                width: parent.width
                height: 18
                Text { text: "9 位设备代码"; textFormat: Text.PlainText; font: AppTheme.textFont(12, 500); color: AppTheme.colors.textSecondary }
                Text {
                    objectName: "copyCode"
                    anchors.right: parent.right
                    text: vm.codeCopied ? "已复制 ✓" : "复制代码"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(12, 600)
                    color: vm.codeCopied ? AppTheme.colors.success : AppTheme.colors.secondary
                    TapHandler { onTapped: vm.copyCode() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
            Row {
                width: parent.width
                spacing: 8
                Repeater {
                    model: vm.codeGroups
                    Item {
                        required property string modelData
                        width: (parent.width - 16) / 3
                        height: 52
                        QvSquircle { anchors.fill: parent; radius: 12; color: AppTheme.colors.fill; borderColor: AppTheme.colors.border; borderWidth: AppTheme.hairline }
                        Text {
                            anchors.centerIn: parent
                            text: parent.modelData
                            textFormat: Text.PlainText
                            font.family: AppTheme.monoStyle(24, 800).family
                            font.pixelSize: 24
                            font.weight: 800
                            font.letterSpacing: 3
                            color: AppTheme.colors.textPrimary
                        }
                    }
                }
            }
        }

        // The temporary password.
        Item {
            width: parent.width
            height: 56
            QvSquircle { anchors.fill: parent; radius: 12; color: AppTheme.colors.fill; borderColor: AppTheme.colors.border; borderWidth: AppTheme.hairline }
            Column {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { text: "临时访问密码"; textFormat: Text.PlainText; font: AppTheme.textFont(11, 500); color: AppTheme.colors.textSecondary }
                Text {
                    objectName: "passwordText"
                    text: vm.passwordText
                    textFormat: Text.PlainText
                    font.family: AppTheme.monoStyle(18, 700).family
                    font.pixelSize: 18
                    font.weight: 700
                    font.letterSpacing: 3
                    color: AppTheme.colors.textPrimary
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                SmallIconButton { objectName: "togglePassword"; iconName: vm.passwordHidden ? "eye" : "eye-slash"; accessibleName: "显示或隐藏密码"; onTapped: vm.togglePassword() }
                SmallIconButton { objectName: "renewPassword"; iconName: "arrow-clockwise"; accessibleName: "刷新密码"; onTapped: vm.renewPassword() }
                TapScale {
                    objectName: "copyPassword"
                    width: 52
                    height: 32
                    interactive: true
                    pressedScale: 0.94
                    accessibleName: "复制"
                    onTapped: vm.copyPassword()
                    QvSquircle { width: 52; height: 32; radius: 9; color: AppTheme.colors.surface; borderColor: AppTheme.colors.border; borderWidth: AppTheme.hairline }
                    Text {
                        anchors.centerIn: parent
                        text: vm.passwordCopied ? "已复制" : "复制"
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(12, 600)
                        color: vm.passwordCopied ? AppTheme.colors.success : AppTheme.colors.textPrimary
                    }
                }
            }
        }

        // The one-time assist link.
        Item {
            objectName: "assistBox"
            width: parent.width
            height: 46
            QvSquircle {
                anchors.fill: parent
                radius: 12
                color: AppTheme.colors.surface
                borderColor: vm.assistActive ? AppTheme.withAlpha(AppTheme.colors.success, 0.45) : AppTheme.colors.border
                borderWidth: AppTheme.hairline
            }
            QvIcon {
                id: assistGlyph
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                name: vm.assistActive ? "check-circle" : "link-45deg"
                color: vm.assistActive ? AppTheme.colors.success : AppTheme.colors.textSecondary
            }
            Text {
                objectName: "assistLine"
                anchors.left: assistGlyph.right
                anchors.leftMargin: 8
                anchors.right: assistActions.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: vm.assistActive ? vm.assistLine : "一次性协助链接（免密单次有效）"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12.5, vm.assistActive ? 600 : 500)
                color: vm.assistActive ? AppTheme.colors.success : AppTheme.colors.textSoft
            }
            Row {
                id: assistActions
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                ShellButton {
                    objectName: "generateAssist"
                    visible: !vm.assistActive
                    kind: "text"
                    height: 32
                    fontSize: 12.5
                    label: vm.generating ? "生成中…" : "一键生成并复制"
                    enabled: !vm.generating
                    onTapped: vm.generateAssist()
                }
                ShellButton {
                    objectName: "copyAssist"
                    visible: vm.assistActive
                    kind: "text"
                    height: 32
                    fontSize: 12.5
                    label: "复制口令"
                    onTapped: vm.copyAssistShare()
                }
                ShellButton {
                    objectName: "revokeAssist"
                    visible: vm.assistActive
                    kind: "text"
                    height: 32
                    fontSize: 12.5
                    label: "作废"
                    inkColor: AppTheme.colors.error
                    onTapped: vm.revokeAssist()
                }
            }
        }

        Flow {
            width: parent.width
            spacing: 6
            MicroBadge { objectName: "lanBadge"; text: vm.lanBadge; mono: true }
            MicroBadge { objectName: "pipelineBadge"; text: vm.pipelineLabel; visible: vm.pipelineLabel !== ""; maxWidth: parent.width }
            MicroBadge { text: vm.vddPresent ? "虚拟屏已就绪" : "物理屏直采"; accent: vm.vddPresent }
        }

        QvDivider { width: parent.width }

        Item {
            width: parent.width
            height: 18
            Text { text: "恢复物理屏：Ctrl+Alt+Shift+R"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 400); color: AppTheme.colors.textSecondary }
            Text {
                objectName: "manageHardware"
                anchors.right: parent.right
                text: "管理硬件 ›"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12, 600)
                color: AppTheme.colors.textPrimary
                TapHandler { onTapped: root.selectTab(4) }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
