import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Adds a port tunnel rule. Ports that are not whole numbers from 1 to 65535 keep the dialog open
// without a message.
Column {
    id: root

    property var dialog: null
    property NetworkTabViewModel model: null
    property string protocol: "tcp"

    spacing: 12
    Component.onCompleted: {
        model = ShellDialogs.context
        nameField.input.forceActiveFocus()
    }

    function submit() {
        if (root.model && root.model.addTunnelRule(nameField.text, root.protocol, localField.text, remoteField.text))
            root.dialog.close(true)
    }

    Text { text: "新增内网端口穿透规则"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    QvTextField {
        id: nameField
        objectName: "ruleNameField"
        width: parent.width
        hint: "规则名称（如：办公内网 Web）"
    }
    NetworkProtocolPicker {
        width: parent.width
        z: 5
        value: root.protocol
        onRequested: value => root.protocol = value
    }
    // Side by side; prefilled, so each keeps a label that says which port it is.
    Row {
        width: parent.width
        spacing: 10
        Column {
            width: (parent.width - parent.spacing) / 2
            spacing: 6
            FieldLabel { text: "本地监听端口（127.0.0.1）" }
            QvTextField {
                id: localField
                objectName: "localPortField"
                width: parent.width
                text: "18080"
                hint: "本地监听端口"
                mono: true
                inputMethodHints: Qt.ImhDigitsOnly
            }
        }
        Column {
            width: (parent.width - parent.spacing) / 2
            spacing: 6
            FieldLabel { text: "目标主机端口" }
            QvTextField {
                id: remoteField
                objectName: "remotePortField"
                width: parent.width
                text: "8080"
                hint: "目标主机端口"
                mono: true
                inputMethodHints: Qt.ImhDigitsOnly
                onSubmitted: root.submit()
            }
        }
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { objectName: "ruleCancel"; kind: "text"; label: "取消"; onTapped: root.dialog.close(false) }
        ShellButton { objectName: "ruleSave"; label: "保存规则"; onTapped: root.submit() }
    }
}
