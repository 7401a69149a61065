import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Network tab's open-source licence notice, as selectable text.
Column {
    id: root

    property var dialog: null

    spacing: 14

    Text { text: "开源许可声明（LGPL-3.0）"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    TextEdit {
        objectName: "licenceText"
        width: parent.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font: AppTheme.textFont(12.5, 400)
        color: AppTheme.colors.textPrimary
        selectionColor: AppTheme.colors.selection
        selectedTextColor: AppTheme.colors.textPrimary
        text: [
            "Quorvane 的异地组网（虚拟局域网）功能以 LGPL-3.0 合规独立子进程（Sidecar）方式集成 EasyTier（easytier-core），未与 Quorvane 主程序进行任何静态链接。",
            "",
            "• 上游项目：EasyTier（https://github.com/EasyTier/EasyTier）",
            "• 许可协议：GNU Lesser General Public License v3.0 (LGPL-3.0)",
            "• 替换自由：您可随时自行替换安装目录 sidecar/easytier/easytier-core 可执行文件。",
            "• 路由隔离：异地组网仅路由私网段 10.66.0.0/16，绝不抢占默认网关 0.0.0.0/0 或劫持系统 DNS。"
        ].join("\n")
    }
    ShellButton {
        objectName: "licenceClose"
        anchors.right: parent.right
        label: "关闭"
        onTapped: if (root.dialog) root.dialog.close(true)
    }
}
