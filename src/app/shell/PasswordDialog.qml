import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Changes the login password through the account card's model; stays open with an inline error
// when the change fails.
Column {
    id: root

    property var dialog: null
    property AccountCardViewModel card: null

    width: 352
    spacing: 10
    Component.onCompleted: card = ShellDialogs.context

    Connections {
        target: root.card
        function onDialogDone() { if (root.dialog) root.dialog.close(true) }
    }

    Text { text: "修改登录密码"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    QvTextField { id: oldField; objectName: "oldPassword"; width: parent.width; hint: "原密码"; obscure: true; autofocus: true }
    QvTextField {
        id: newField
        objectName: "newPassword"
        width: parent.width
        hint: "新密码（6-64位）"
        obscure: true
        onSubmitted: if (root.card) root.card.changePassword(oldField.text, newField.text)
    }
    Text {
        objectName: "passwordError"
        visible: root.card !== null && root.card.dialogError !== ""
        width: parent.width
        wrapMode: Text.Wrap
        text: root.card ? root.card.dialogError : ""
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, 400)
        color: AppTheme.colors.error
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { kind: "text"; label: "取消"; enabled: root.card !== null && !root.card.dialogBusy; onTapped: if (root.dialog) root.dialog.close(false) }
        ShellButton {
            objectName: "confirmPassword"
            label: "确认修改"
            radius: 10
            enabled: root.card !== null && !root.card.dialogBusy
            onTapped: root.card.changePassword(oldField.text, newField.text)
        }
    }
}
