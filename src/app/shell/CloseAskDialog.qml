import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Asks what closing the main window should do; closes with "tray", "exit" or nothing.
Column {
    id: root

    property var dialog: null

    width: 332
    spacing: 10

    Text { text: "关闭主窗口"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: "缩小到托盘后，本机仍保持被控在线；退出程序会同时停止被控服务。"
        textFormat: Text.PlainText
        lineHeight: 1.45
        font: AppTheme.textFont(13, 400)
        color: AppTheme.colors.textSecondary
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { kind: "text"; label: "取消"; onTapped: if (root.dialog) root.dialog.close(undefined) }
        ShellButton { objectName: "closeToTray"; kind: "outlined"; label: "缩小到托盘"; onTapped: if (root.dialog) root.dialog.close("tray") }
        ShellButton { objectName: "closeAndQuit"; label: "退出程序"; onTapped: if (root.dialog) root.dialog.close("exit") }
    }
}
