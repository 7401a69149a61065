import QtQuick
import Quorvane.Design
import Quorvane.Shell

// What one server notice shows: picture, header, body and buttons. The buttons and their rules live
// in the notice's view model; this only draws it.
Column {
    id: root

    required property NoticeViewModel notice
    // The dialog or sheet that holds it.
    property var frame: null

    readonly property color categoryColor: notice.forced || notice.categoryIcon === "exclamation-circle"
                                           ? AppTheme.colors.error : AppTheme.colors.secondary
    readonly property real bodyFont: 13.5

    objectName: "noticeBody"
    spacing: 0

    Connections {
        target: root.notice
        function onCloseRequested() {
            if (root.frame && !root.frame.closing)
                root.frame.close(true)
        }
        function onToast(message) { QvPopups.showQvSnackBar(message, false) }
    }

    Image {
        id: picture
        width: parent.width
        height: status === Image.Ready ? Math.min(148, width * implicitHeight / Math.max(1, implicitWidth)) : 0
        visible: height > 0
        source: root.notice.imageUrl
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Item { width: 1; height: picture.visible ? 12 : 0 }

    Row {
        width: parent.width
        spacing: 8
        QvIcon { id: glyph; width: 20; height: 20; anchors.verticalCenter: parent.verticalCenter; name: root.notice.categoryIcon; color: root.categoryColor }
        Text {
            objectName: "noticeTitle"
            width: parent.width - glyph.width - (badge.visible ? badge.width + 8 : 0) - 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.notice.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.textFont(17, 700)
            color: AppTheme.colors.textPrimary
        }
        Rectangle {
            id: badge
            visible: root.notice.badge !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 6
            radius: height / 2
            color: AppTheme.withAlpha(root.categoryColor, 0.14)
            border.color: AppTheme.withAlpha(root.categoryColor, 0.28)
            border.width: AppTheme.hairline
            Text { id: badgeText; anchors.centerIn: parent; text: root.notice.badge; textFormat: Text.PlainText; font: AppTheme.textFont(11, 600); color: root.categoryColor }
        }
    }

    Item { width: 1; height: root.notice.subtitle !== "" ? 4 : 0 }
    Text {
        visible: root.notice.subtitle !== ""
        width: parent.width
        text: root.notice.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.4
        font: AppTheme.textFont(12.5, 400)
        color: AppTheme.colors.textSecondary
    }

    Item { width: 1; height: 12 }
    Item {
      width: parent.width
      height: scroller.height
      QvScrollBar { anchors.right: parent.right; height: parent.height; flickable: scroller }
      Flickable {
        id: scroller
        width: parent.width
        height: Math.min(340, bodyColumn.implicitHeight)
        contentHeight: bodyColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: bodyColumn
            width: scroller.width
            spacing: root.notice.bodyKind === "blocks" ? 8 : 0

            Text {
                objectName: "noticePlainBody"
                visible: root.notice.bodyKind === "plain"
                width: parent.width
                text: root.notice.bodyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.55
                font: AppTheme.textFont(root.bodyFont, 400)
                color: AppTheme.colors.textPrimary
            }

            Repeater {
                model: root.notice.bodyKind === "blocks" ? root.notice.blocks : []
                NoticeBlock { required property var modelData; block: modelData }
                onItemAdded: (index, item) => item.width = Qt.binding(() => bodyColumn.width)
            }

            Repeater {
                model: root.notice.bodyKind === "markdown" ? root.notice.markdownLines(String(AppTheme.withAlpha(AppTheme.colors.secondary, 26 / 255))) : []
                NoticeMarkdownLine { required property var modelData; line: modelData }
                onItemAdded: (index, item) => item.width = Qt.binding(() => bodyColumn.width)
            }
        }
      }
    }

    Item { width: 1; height: 18 }
    Flow {
        id: buttons
        width: parent.width
        spacing: 8
        layoutDirection: Qt.RightToLeft
        Repeater {
            // Right to left, so that the row ends with the last button.
            model: root.notice.actions.length
            NoticeActionButton {}
            onItemAdded: (index, item) => {
                const position = root.notice.actions.length - 1 - index
                item.objectName = "noticeAction" + position
                item.action = root.notice.actions[position]
                item.busy = Qt.binding(() => root.notice.busy)
                item.tapped.connect(() => root.notice.runAction(position))
            }
        }
    }
}
