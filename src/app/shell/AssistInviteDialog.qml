import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Asks whether to connect through a one-time assist link someone shared; closes with true for
// "立即连接" and false for "暂不连接" (nothing when closed otherwise).
Column {
    id: root

    property var dialog: null
    // Taken when made: the handed context is cleared right after.
    property var question: null

    width: 352
    spacing: 10
    Component.onCompleted: question = ShellDialogs.context

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: root.question ? root.question.title : ""
        textFormat: Text.PlainText
        font: AppTheme.textFont(17, 700)
        color: AppTheme.colors.textPrimary
    }
    Text {
        objectName: "assistInviteText"
        width: parent.width
        wrapMode: Text.Wrap
        text: root.question ? root.question.text : ""
        textFormat: Text.PlainText
        lineHeight: 1.45
        font: AppTheme.textFont(13, 400)
        color: AppTheme.colors.textSecondary
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        ShellButton { objectName: "assistDecline"; kind: "text"; label: "暂不连接"; onTapped: if (root.dialog) root.dialog.close(false) }
        ShellButton { objectName: "assistAccept"; label: "立即连接"; onTapped: if (root.dialog) root.dialog.close(true) }
    }
}
