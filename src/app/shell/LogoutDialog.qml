import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Confirms signing out; closes with true when the user confirms.
Column {
    id: root

    property var dialog: null

    width: 332
    spacing: 12

    Text { text: "退出登录"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        lineHeight: 1.45
        text: "退出后需要重新通过手机号登录才能继续使用远控与被控服务。"
        textFormat: Text.PlainText
        font: AppTheme.textFont(13, 400)
        color: AppTheme.colors.textSecondary
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { kind: "text"; label: "取消"; onTapped: if (root.dialog) root.dialog.close(false) }
        ShellButton {
            objectName: "confirmLogout"
            label: "退出登录"
            fillColor: AppTheme.colors.error
            inkColor: "white"
            radius: 10
            onTapped: if (root.dialog) root.dialog.close(true)
        }
    }
}
