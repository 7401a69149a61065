import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Edits the nickname through the account card's model; stays open with an inline error when the
// change fails.
Column {
    id: root

    property var dialog: null
    property AccountCardViewModel card: null

    width: 352
    spacing: 10
    Component.onCompleted: {
        card = ShellDialogs.context
        if (card)
            nickField.text = card.nickname
    }

    Connections {
        target: root.card
        function onDialogDone() { if (root.dialog) root.dialog.close(true) }
    }

    Text { text: "修改昵称"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    QvTextField {
        id: nickField
        objectName: "nicknameEdit"
        width: parent.width
        hint: "输入 1-24 字昵称"
        maxLength: 24
        autofocus: true
        onSubmitted: if (root.card) root.card.updateNickname(nickField.text)
    }
    Text {
        objectName: "nicknameError"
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
            objectName: "saveNickname"
            label: "保存"
            enabled: root.card !== null && !root.card.dialogBusy
            onTapped: root.card.updateNickname(nickField.text)
        }
    }
}
