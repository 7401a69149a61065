import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Hardware tab: what the host agent reported about capture and encoding, the virtual display,
// the gamepad driver and its privileges, with the buttons that restart it to detect them again.
DesktopPageContainer {
    id: root

    readonly property alias model: vm
    readonly property bool sideBySide: vm.sideBySide(contentWidth)
    readonly property real halfWidth: (contentWidth - 16) / 2

    objectName: "hardwareTab"
    maxWidth: 1240

    HardwareTabViewModel {
        id: vm
        onToast: (message, isError) => QvPopups.showQvSnackBar(message, isError)
    }

    Text {
        text: "硬件加速、虚拟屏与系统权限"
        textFormat: Text.PlainText
        font: AppTheme.textFont(18, 700)
        color: AppTheme.colors.textPrimary
    }
    Item { width: 1; height: 4 }
    Text {
        width: root.contentWidth
        elide: Text.ElideRight
        text: "实时监测本机 X11 SHM 采集 / x264 / x265 软编管线与物理息屏安全保护"
        textFormat: Text.PlainText
        font: AppTheme.textFont(12.5, 400)
        color: AppTheme.colors.textSecondary
    }
    Item { width: 1; height: 20 }

    // The agent is not running, or its last start went wrong: what follows is not fresh.
    QvSquircle {
        id: agentNote
        objectName: "agentNote"
        visible: vm.phase === "stopped" || vm.phase === "failed"
        width: root.contentWidth
        height: visible ? noteText.implicitHeight + 24 : 0
        radius: 12
        color: vm.phase === "failed" ? AppTheme.withAlpha(AppTheme.colors.error, 0.08) : AppTheme.colors.fill
        borderColor: vm.phase === "failed" ? AppTheme.withAlpha(AppTheme.colors.error, 0.3) : AppTheme.colors.hairline
        borderWidth: AppTheme.hairline
        QvIcon {
            id: noteIcon
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            name: vm.phase === "failed" ? "exclamation-circle" : "info-circle"
            color: vm.phase === "failed" ? AppTheme.colors.error : AppTheme.colors.textSecondary
        }
        Text {
            id: noteText
            objectName: "agentNoteText"
            x: 38
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 38 - 14
            wrapMode: Text.Wrap
            text: vm.phase === "failed" ? "被控引擎未能运行，以下为默认状态；请查看「引擎运行状态」，处理后点击「重启被控引擎」重试。"
                                        : "被控引擎未运行，以下为默认状态；点击「重新检测」或「重启被控引擎」后重新获取。"
            textFormat: Text.PlainText
            font: AppTheme.textFont(12, 400)
            color: vm.phase === "failed" ? AppTheme.colors.error : AppTheme.colors.textSecondary
        }
    }
    Item { width: 1; height: 20; visible: agentNote.visible }

    // The pipeline and the virtual display, side by side from 680 wide.
    Item {
        id: topCards
        width: root.contentWidth
        readonly property real pairHeight: Math.max(pipelineCard.implicitHeight, vddCard.implicitHeight)
        height: root.sideBySide ? pairHeight : pipelineCard.implicitHeight + 16 + vddCard.implicitHeight

        HardwareCard {
            id: pipelineCard
            objectName: "pipelineCard"
            width: root.sideBySide ? root.halfWidth : root.contentWidth
            height: root.sideBySide ? topCards.pairHeight : implicitHeight
            title: "屏幕采集与编码流水线"
            iconName: "gpu-card"
            HardwareInfoRow { width: parent.width; label: "采集管线"; value: "X11 SHM BGRA · XDamage 增量 · BT.709 I420" }
            HardwareInfoRow { objectName: "encoderRow"; width: parent.width; label: "当前编码器"; value: vm.pipelineLabel; mono: true }
            HardwareInfoRow { width: parent.width; label: "HDR 兼容映射"; value: "X11 桌面为 SDR · BT.709 直出"; highlightOk: true }
            HardwareInfoRow {
                objectName: "statusRow"
                width: parent.width
                label: "引擎运行状态"
                value: vm.statusText
                last: true
                busy: vm.phase === "starting"
                error: vm.phase === "failed"
            }
        }

        HardwareCard {
            id: vddCard
            objectName: "vddCard"
            x: root.sideBySide ? root.halfWidth + 16 : 0
            y: root.sideBySide ? 0 : pipelineCard.height + 16
            width: root.sideBySide ? root.halfWidth : root.contentWidth
            height: root.sideBySide ? topCards.pairHeight : implicitHeight
            title: "物理息屏（IddCx 虚拟显示器）"
            iconName: "display"
            HardwareInfoRow { objectName: "vddRow"; width: parent.width; label: "虚拟屏状态"; value: vm.vddStatus; highlightOk: vm.vddPresent }
            HardwareInfoRow { width: parent.width; label: "驱动作用"; value: "远程物理熄屏无鼠标残留 · HDR · 120Hz 手机比例" }
            HardwareInfoRow { width: parent.width; label: "紧急恢复热键"; value: "Ctrl + Alt + Shift + R"; mono: true; last: true }
            Item { width: 1; height: 12 }
            Flow {
                width: parent.width
                spacing: 8
                ShellButton { objectName: "vddRedetect"; kind: "outlined"; label: "重新检测"; iconName: "arrow-repeat"; fontSize: 12.5; height: 32; onTapped: vm.restart() }
                ShellButton { objectName: "vddScripts"; kind: "outlined"; label: "高级脚本"; iconName: "terminal"; fontSize: 12.5; height: 32; onTapped: root.editVddCommands() }
            }
        }
    }
    Item { width: 1; height: 20 }

    HardwareCard {
        id: gamepadCard
        objectName: "gamepadCard"
        width: root.contentWidth
        height: implicitHeight
        title: "虚拟手柄驱动（ViGEmBus）"
        iconName: "controller"
        iconColor: vm.gamepadReady ? AppTheme.colors.success : AppTheme.colors.textSecondary
        badge: vm.gamepadBadge
        badgeTint: vm.gamepadReady ? "success" : "neutral"
        HardwareInfoRow { objectName: "gamepadRow"; width: parent.width; label: "驱动状态"; value: vm.gamepadStatus; highlightOk: vm.gamepadReady }
        HardwareInfoRow { width: parent.width; label: "透传特性"; value: "XInput 4 路按需热插拔 · 120Hz 绕过视频队列直发 · 双马达震动回传" }
        HardwareInfoRow { width: parent.width; label: "官方安装指引"; value: "前往 GitHub Releases 安装 ViGEmBus_Setup.exe，完成后点击重新检测即可生效"; last: true }
        Item { width: 1; height: 12 }
        Flow {
            width: parent.width
            spacing: 8
            ShellButton { objectName: "copyDriverPage"; kind: "outlined"; label: "复制官方下载链接"; iconName: "clipboard"; fontSize: 12.5; height: 32; onTapped: vm.copyDriverPage() }
            ShellButton { objectName: "gamepadRedetect"; kind: "outlined"; label: "重新检测"; iconName: "arrow-repeat"; fontSize: 12.5; height: 32; onTapped: vm.restart() }
        }
    }
    Item { width: 1; height: 20 }

    QvCard {
        id: privilegeCard
        objectName: "privilegeCard"
        readonly property bool narrow: root.contentWidth < 640
        width: root.contentWidth
        height: privilegeText.y + privilegeText.implicitHeight + (narrow ? restartButton.height + 14 : 0) + 36
        padding: 18
        Item {
            width: privilegeCard.width - 36
            height: privilegeCard.height - 36
            Row {
                id: privilegeTitle
                spacing: 10
                height: 32
                QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 18; height: 18; name: "shield-check"; color: AppTheme.colors.textPrimary }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "管理员权限与锁屏/UAC 桌面穿透"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(14, 600)
                    color: AppTheme.colors.textPrimary
                }
                HardwareBadge {
                    objectName: "adminBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    text: vm.adminBadge
                    tint: vm.admin ? "success" : "accent"
                }
            }
            Text {
                id: privilegeText
                y: privilegeTitle.height + 8
                width: parent.width - (privilegeCard.narrow ? 0 : restartButton.width + 24)
                wrapMode: Text.Wrap
                lineHeight: 1.4
                text: "以「管理员身份运行」可完整操控任务管理器及提权应用窗口；如需在 Windows 锁屏输密码阶段持续输出画面，后续可一键安装为 LocalSystem 守护服务。"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12.5, 400)
                color: AppTheme.colors.textSecondary
            }
            TapScale {
                id: restartButton
                objectName: "restartAgent"
                x: privilegeCard.narrow ? 0 : parent.width - width
                y: privilegeCard.narrow ? privilegeText.y + privilegeText.implicitHeight + 14 : (parent.height - height) / 2
                width: restartRow.implicitWidth + 32
                height: 36
                interactive: true
                pressedScale: 0.96
                accessibleName: "重启被控引擎"
                onTapped: vm.restart()
                QvSquircle { anchors.fill: parent; radius: 10; color: AppTheme.colors.primary }
                Row {
                    id: restartRow
                    anchors.centerIn: parent
                    spacing: 6
                    QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14; name: "arrow-repeat"; color: AppTheme.colors.onPrimary }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "重启被控引擎"; textFormat: Text.PlainText; font: AppTheme.textFont(13, 600); color: AppTheme.colors.onPrimary }
                }
            }
        }
    }

    Component { id: vddDialog; VddCommandsDialog {} }
    TabDialogs { id: dialogs }

    function editVddCommands() {
        const dialog = dialogs.track(ShellDialogs.openWith(vddDialog, { maxWidth: 460 }, { plug: vm.vddPlugCmd, unplug: vm.vddUnplugCmd }))
        if (dialog)
            dialog.closed.connect(result => { if (result && typeof result === "object") vm.saveVddCommands(result.plug, result.unplug) })
    }
}
