import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Edits the two stored virtual display commands; closes with both texts on "保存并重启引擎" or
// Return in the unplug field. They are only stored: nothing runs them.
Column {
    id: root

    property var dialog: null

    width: 412
    spacing: 12
    Component.onCompleted: {
        const stored = ShellDialogs.context
        plugField.text = stored ? stored.plug : ""
        unplugField.text = stored ? stored.unplug : ""
    }

    function save() {
        if (root.dialog)
            root.dialog.close({ plug: plugField.text, unplug: unplugField.text })
    }

    Text { text: "虚拟显示器 (VDD) 命令行配置"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: "连接时自动挂载 (--vdd-plug) 与断开时卸载 (--vdd-unplug) 虚拟屏脚本命令"
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, 400)
        color: AppTheme.colors.textSecondary
    }
    QvTextField {
        id: plugField
        objectName: "vddPlugField"
        width: parent.width
        hint: "挂载命令（可选：如 Parsec/MTT VDD CLI 脚本）"
        mono: true
        autofocus: true
    }
    QvTextField {
        id: unplugField
        objectName: "vddUnplugField"
        width: parent.width
        hint: "卸载命令（可选：断开后自动恢复物理显示拓扑）"
        mono: true
        onSubmitted: root.save()
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { objectName: "vddCancel"; kind: "text"; label: "取消"; onTapped: if (root.dialog) root.dialog.close(undefined) }
        ShellButton { objectName: "vddSave"; label: "保存并重启引擎"; onTapped: root.save() }
    }
}
