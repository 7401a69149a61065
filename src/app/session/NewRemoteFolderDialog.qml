import QtQuick
import Quorvane.Design

// Asks for the name of a new remote folder; closes with the name trimmed, or without a result.
Column {
    id: root

    property var dialog: null

    objectName: "newFolderDialog"
    width: 340
    spacing: 14

    function finish(value) {
        if (root.dialog)
            root.dialog.close(value)
    }

    Text {
        text: "新建远程文件夹"
        textFormat: Text.PlainText
        font: AppTheme.textFont(17, 700)
        color: AppTheme.colors.textPrimary
    }
    QvTextField {
        id: nameField
        objectName: "folderName"
        width: parent.width
        hint: "输入文件夹名称"
        autofocus: true
        onSubmitted: text => root.finish(text.trim())
    }
    Row {
        anchors.right: parent.right
        spacing: 8

        FileSheetButton {
            kind: "text"
            label: "取消"
            onTapped: root.finish(undefined)
        }
        FileSheetButton {
            objectName: "createFolder"
            label: "创建"
            onTapped: root.finish(nameField.text.trim())
        }
    }
}
