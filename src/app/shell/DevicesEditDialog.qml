import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Adds a remote computer by its code, or edits a saved one. A blank code keeps the dialog open and
// says what is missing, on a line whose place is kept, so that nothing moves under the pointer.
Column {
    id: root

    property var dialog: null
    property DevicesTabViewModel model: null
    // The saved device being edited, or null when adding.
    property var existing: null
    property string error: ""
    property int errorCount: 0
    // Whether the user typed in the password field; one left alone keeps the device's password.
    property bool passwordEdited: false

    Component.onCompleted: {
        const handed = ShellDialogs.context
        if (!handed)
            return
        model = handed.model
        existing = handed.existing || null
        if (existing) {
            nameField.text = existing.name
            codeField.text = existing.deviceId
            passwordField.text = existing.password
        } else {
            nameField.input.forceActiveFocus()
        }
    }

    function submit() {
        const refusal = root.model.saveDevice(root.existing ? root.existing.id : "", nameField.text, codeField.text, passwordField.text, root.passwordEdited)
        if (refusal === "") {
            root.dialog.close(true)
            return
        }
        root.error = refusal
        root.errorCount += 1
        codeField.input.forceActiveFocus()
    }

    width: 380
    spacing: 12

    Text { text: root.existing ? "编辑设备" : "添加远程电脑"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: "填写 9 位设备代码即可自动择优建立 E2EE 直连或中继隧道"
        textFormat: Text.PlainText
        font: AppTheme.textFont(12.5, 400)
        color: AppTheme.colors.textSecondary
    }
    QvTextField {
        id: nameField
        objectName: "deviceNameField"
        width: parent.width
        hint: "设备备注名（如：办公室主机）"
    }
    QvTextField {
        id: codeField
        objectName: "deviceCodeField"
        width: parent.width
        hint: "9 位设备代码（同局域网自动 E2EE 直连）"
        mono: true
    }
    QvTextField {
        id: passwordField
        objectName: "devicePasswordField"
        width: parent.width
        hint: "访问密码（同账号可留空）"
        obscure: true
        mono: true
        onSubmitted: root.submit()
        Connections {
            target: passwordField.input
            function onTextEdited() { root.passwordEdited = true }
        }
    }
    QvErrorShake {
        width: parent.width
        height: errorLine.implicitHeight
        trigger: root.errorCount > 0 ? root.errorCount : -1
        Text {
            id: errorLine
            objectName: "deviceError"
            width: parent.width
            wrapMode: Text.Wrap
            // A blank keeps the line's height while there is nothing to say.
            text: root.error !== "" ? root.error : " "
            opacity: root.error !== "" ? 1 : 0
            Accessible.ignored: root.error === ""
            textFormat: Text.PlainText
            font: AppTheme.textFont(12, 400)
            color: AppTheme.colors.error
        }
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { objectName: "deviceCancel"; kind: "text"; label: "取消"; onTapped: root.dialog.close(false) }
        ShellButton { objectName: "deviceSave"; label: "保存"; onTapped: root.submit() }
    }
}
