import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Edits the host agent's UDP port; closes with the typed text on "保存" or Enter.
Column {
    id: root

    property var dialog: null

    width: 332
    spacing: 12
    Component.onCompleted: portField.text = String(ShellDialogs.context)

    function save() {
        if (root.dialog)
            root.dialog.close(portField.text)
    }

    Text { text: "本机被控 UDP 端口"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: "监听端口（默认 23800），修改后将自动重启本机被控引擎"
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, 400)
        color: AppTheme.colors.textSecondary
    }
    QvTextField {
        id: portField
        objectName: "portField"
        width: parent.width
        hint: "23800"
        mono: true
        autofocus: true
        inputMethodHints: Qt.ImhDigitsOnly
        onSubmitted: root.save()
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { kind: "text"; label: "取消"; onTapped: if (root.dialog) root.dialog.close(undefined) }
        ShellButton { objectName: "savePort"; label: "保存"; radius: 10; onTapped: root.save() }
    }
}
