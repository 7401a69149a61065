import QtQuick
import Quorvane.Design

// One row of the remote listing, a delegate of its view: a folder that opens, or a file with its
// tick, size and download.
Item {
    id: row

    required property string name
    required property string path
    required property bool isDir
    required property string sizeText
    required property bool selected

    // The listing's rows pass the taps on to the browser.
    readonly property var rows: ListView.view ? ListView.view.model : null

    function openFolder(path) { if (row.rows) row.rows.openFolder(path) }
    function toggle(path) { if (row.rows) row.rows.toggle(path) }
    function download(path) { if (row.rows) row.rows.download(path) }

    objectName: "row:" + name
    width: ListView.view ? ListView.view.width : 0
    height: 52

    Rectangle {
        anchors.fill: parent
        color: row.selected ? AppTheme.colors.selection : hover.hovered ? AppTheme.colors.fill : "transparent"
    }
    HoverHandler {
        id: hover
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.isDir ? row.openFolder(row.path) : row.toggle(row.path)
        // A quick second tap on a file ticks it again; a folder has opened already.
        onDoubleClicked: if (!row.isDir) row.toggle(row.path)
    }

    QvIcon {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: row.isDir
        width: 20
        height: 20
        name: "folder"
        color: AppTheme.colors.primary
    }
    QvCheckbox {
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.isDir
        size: 20
        checked: row.selected
        accessibleName: row.name
        onRequested: row.toggle(row.path)
    }
    Column {
        x: 42
        width: row.width - x - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font: AppTheme.textFont(13.5, row.isDir ? 600 : 400)
            color: AppTheme.colors.textPrimary
        }
        Text {
            visible: !row.isDir
            text: row.sizeText
            textFormat: Text.PlainText
            font: AppTheme.monoStyle(11.5, 400)
            color: AppTheme.colors.textSecondary
        }
    }
    QvIcon {
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        visible: row.isDir
        width: 14
        height: 14
        name: "chevron-right"
        color: AppTheme.colors.textHint
    }
    FileSheetIconButton {
        objectName: "download:" + row.name
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.isDir
        iconName: "download"
        tooltip: "后台下载"
        onTapped: row.download(row.path)
    }
    QvDivider {
        anchors.bottom: parent.bottom
        width: parent.width
        indent: 42
    }
}
