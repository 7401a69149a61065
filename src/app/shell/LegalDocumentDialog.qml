import QtQuick
import Quorvane.Design
import Quorvane.Shell

// One of the two legal documents in a dialog: a title, the scrolling text and "我已了解".
Column {
    id: root

    property var dialog: null
    property bool privacy: false

    Component.onCompleted: privacy = ShellDialogs.context === true

    width: Math.min(472, (Window.window ? Window.window.width : 520) - 80)
    spacing: 0

    Row {
        spacing: 8
        QvIcon {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            name: root.privacy ? "shield-lock" : "file-earmark-text"
            color: AppTheme.colors.textPrimary
        }
        Text {
            objectName: "legalTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: LegalDocuments.title(root.privacy)
            textFormat: Text.PlainText
            font: AppTheme.textFont(15.5, 700)
            color: AppTheme.colors.textPrimary
        }
    }
    Item { width: 1; height: 12 }
    Item {
        width: root.width
        height: Math.min(420, body.implicitHeight, (Window.window ? Window.window.height : 620) - 200)
        clip: true
        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Text {
                id: body
                objectName: "legalText"
                width: scroller.width - 10
                text: LegalDocuments.text(root.privacy)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.65
                font: AppTheme.textFont(12.5, 400)
                color: AppTheme.colors.textSecondary
            }
        }
        QvScrollBar {
            anchors.right: parent.right
            height: parent.height
            flickable: scroller
        }
    }
    Item { width: 1; height: 16 }
    Item {
        width: root.width
        height: closeButton.height
        ShellButton {
            id: closeButton
            objectName: "legalClose"
            anchors.right: parent.right
            label: "我已了解"
            radius: 10
            fontSize: 13
            onTapped: if (root.dialog) root.dialog.close(true)
        }
    }
}
