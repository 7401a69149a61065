import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Asks for the name of a new mesh room. "创建" and Enter close with the name without its outer
// blanks; "取消" and a tap outside close with no result.
Column {
    id: root

    property var dialog: null

    spacing: 12
    Component.onCompleted: {
        nameField.input.forceActiveFocus()
        nameField.input.selectAll()
    }

    function submit() {
        if (root.dialog)
            root.dialog.close(nameField.text.trim())
    }

    Text { text: "新建异地组网房间"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: "房间私网段固定为 10.66.0.0/16，不抢占默认路由"
        textFormat: Text.PlainText
        font: AppTheme.textFont(12.5, 400)
        color: AppTheme.colors.textSecondary
    }
    QvTextField {
        id: nameField
        objectName: "roomNameField"
        width: parent.width
        text: "我的虚拟局域网"
        hint: "输入房间名称"
        onSubmitted: root.submit()
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { objectName: "roomCancel"; kind: "text"; label: "取消"; onTapped: if (root.dialog) root.dialog.close(undefined) }
        ShellButton { objectName: "roomCreate"; label: "创建"; onTapped: root.submit() }
    }
}
