import QtQuick
import Quorvane.Design
import Quorvane.Session

// The remote file browser's body, in a bottom sheet (`asSheet`) or a dialog: the folder shown, its
// sorted listing with ticks, downloads, uploads, a new folder and the background queue. Its own
// state starts afresh each time it opens; the listing and the queue are the controller's.
Item {
    id: root

    property QtObject controller: null
    property string title: ""
    property bool asSheet: true
    // The height of the window it opens over.
    property real areaHeight: 620
    // Set by the sheet or dialog frame that holds it.
    property var sheet: null
    property var dialog: null
    readonly property LiveFileTransferSheetModel browserModel: browser
    readonly property real pad: asSheet ? 16 : 0

    objectName: "fileSheet"
    implicitWidth: 540
    implicitHeight: asSheet ? Math.min(0.84 * areaHeight, 680) - 20 : Math.min(0.82 * areaHeight, 620) - 40
    height: implicitHeight
    clip: true

    function close() {
        const frame = root.sheet !== null ? root.sheet : root.dialog
        if (frame)
            frame.close(undefined)
    }

    // The new-folder dialog open over the browser, or null. It goes with the browser, which goes
    // with its session's screen.
    property var folderDialog: null

    function askNewFolder() {
        if (!browser.mayCreateFolder())
            return
        const asked = QvPopups.showQvDialog(newFolderDialog, { maxWidth: 380 })
        if (asked) {
            root.folderDialog = asked
            asked.closed.connect(result => {
                if (root.folderDialog === asked)
                    root.folderDialog = null
                if (typeof result === "string" && result !== "")
                    browser.createFolder(result)
            })
        }
    }

    Component.onDestruction: {
        if (root.folderDialog)
            root.folderDialog.destroy()
    }

    LiveFileTransferSheetModel {
        id: browser
        controller: root.controller
    }

    Component {
        id: newFolderDialog
        NewRemoteFolderDialog {}
    }

    Column {
        id: top
        x: root.pad
        width: root.width - 2 * root.pad
        spacing: 10

        Item {
            width: parent.width
            height: 40

            FileSheetIconButton {
                id: upButton
                objectName: "upButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: browser.canGoUp
                iconName: "arrow-up"
                onTapped: browser.goUp()
            }
            Column {
                x: upButton.visible ? upButton.width + 8 : 0
                width: tools.x - x - 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    width: parent.width
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppTheme.textFont(16, 700)
                    color: AppTheme.colors.textPrimary
                }
                Text {
                    objectName: "pathLine"
                    width: parent.width
                    text: browser.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font: AppTheme.textFont(12, 400)
                    color: AppTheme.colors.textSecondary
                }
            }
            Row {
                id: tools
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                FileSheetIconButton {
                    objectName: "refreshButton"
                    iconName: "arrow-clockwise"
                    tooltip: "刷新目录"
                    enabled: !browser.loading
                    onTapped: browser.refresh()
                }
                FileSheetIconButton {
                    objectName: "newFolderButton"
                    iconName: "folder-plus"
                    tooltip: "新建文件夹"
                    onTapped: root.askNewFolder()
                }
                FileSheetIconButton {
                    objectName: "closeButton"
                    iconName: "x-lg"
                    tooltip: "关闭（后台继续传输）"
                    onTapped: root.close()
                }
            }
        }

        QvSquircle {
            objectName: "noticeStrip"
            visible: browser.notice !== ""
            width: parent.width
            height: noticeText.implicitHeight + 16
            radius: 10
            color: AppTheme.colors.fillAccent

            QvIcon {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                name: "info-circle"
                color: AppTheme.colors.primary
            }
            Text {
                id: noticeText
                objectName: "noticeText"
                x: 32
                width: parent.width - 42
                anchors.verticalCenter: parent.verticalCenter
                text: browser.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppTheme.textFont(12, 500)
                color: AppTheme.colors.textPrimary
            }
        }

        Item {
            width: parent.width
            height: 34

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                FileSheetChip {
                    objectName: "sortChip0"
                    label: browser.sortLabels[0]
                    active: browser.sortField === 0
                    onTapped: browser.toggleSort(0)
                }
                FileSheetChip {
                    objectName: "sortChip1"
                    label: browser.sortLabels[1]
                    active: browser.sortField === 1
                    onTapped: browser.toggleSort(1)
                }
                FileSheetChip {
                    objectName: "sortChip2"
                    label: browser.sortLabels[2]
                    active: browser.sortField === 2
                    onTapped: browser.toggleSort(2)
                }
                FileSheetChip {
                    objectName: "queueChip"
                    visible: browser.hasQueue
                    label: browser.queueChipText
                    highlighted: browser.showQueue
                    onTapped: browser.toggleQueue()
                }
            }
            FileSheetButton {
                objectName: "uploadButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: "上传"
                iconName: "upload"
                onTapped: browser.upload()
            }
        }

        QvSquircle {
            id: queuePanel
            objectName: "queuePanel"
            visible: browser.showQueue
            width: parent.width
            height: Math.min(165, queueHeading.height + queueRows.height + 16)
            radius: 12
            color: AppTheme.colors.fill

            Item {
                id: queueHeading
                x: 12
                y: 6
                width: parent.width - 24
                height: 30

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "后台传输队列"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(12.5, 600)
                    color: AppTheme.colors.textPrimary
                }
                FileSheetButton {
                    objectName: "queueAction"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "text"
                    label: browser.hasActiveTransfer ? "全部取消" : "清空记录"
                    onTapped: browser.hasActiveTransfer ? browser.cancelAll() : browser.clearFinished()
                }
            }
            Flickable {
                x: 12
                y: queueHeading.y + queueHeading.height
                width: parent.width - 24
                height: parent.height - y - 8
                contentHeight: queueRows.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: queueRows
                    width: parent.width

                    Repeater {
                        model: browser.queueRows
                        Item {
                            id: queueRow
                            required property var modelData
                            width: parent ? parent.width : 0
                            height: 26

                            QvIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 13
                                height: 13
                                name: queueRow.modelData.isUpload ? "upload" : "download"
                                color: AppTheme.colors.textSecondary
                            }
                            Text {
                                x: 22
                                width: parent.width - x - status.width - 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: queueRow.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                font: AppTheme.textFont(12, 400)
                                color: AppTheme.colors.textPrimary
                            }
                            Text {
                                id: status
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, parent.width * 0.45)
                                horizontalAlignment: Text.AlignRight
                                text: queueRow.modelData.status
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: AppTheme.monoStyle(11.5, 400)
                                color: queueRow.modelData.failed ? AppTheme.colors.error : AppTheme.colors.textSecondary
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: main
        x: root.pad
        y: top.y + top.height + 8
        width: root.width - 2 * root.pad
        height: (selectionBar.visible ? selectionBar.y - 8 : root.height - (root.asSheet ? 12 : 0)) - y

        FileSheetSpinner {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            visible: browser.loading
        }

        Column {
            objectName: "errorView"
            visible: !browser.loading && browser.errorText !== ""
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 360)
            spacing: 12

            QvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 30
                height: 30
                name: "exclamation-circle"
                color: AppTheme.colors.error
            }
            Text {
                objectName: "errorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: browser.errorText
                textFormat: Text.PlainText
                font: AppTheme.textFont(13, 500)
                color: AppTheme.colors.textPrimary
            }
            FileSheetButton {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "outlined"
                label: "重试"
                onTapped: browser.refresh()
            }
        }

        Text {
            objectName: "emptyText"
            anchors.centerIn: parent
            visible: !browser.loading && browser.errorText === "" && browser.entries.count === 0
            text: "当前目录为空"
            textFormat: Text.PlainText
            font: AppTheme.textFont(13, 500)
            color: AppTheme.colors.textSecondary
        }

        ListView {
            id: listing
            objectName: "listing"
            anchors.fill: parent
            visible: !browser.loading && browser.errorText === "" && browser.entries.count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: browser.entries
            delegate: RemoteFileRow {}
        }
        QvScrollBar {
            anchors.right: parent.right
            height: parent.height
            visible: listing.visible
            flickable: listing
        }
    }

    QvSquircle {
        id: selectionBar
        objectName: "selectionBar"
        visible: browser.selectedCount > 0
        x: root.pad
        y: root.height - height - (root.asSheet ? 12 : 0)
        width: root.width - 2 * root.pad
        height: 48
        radius: 12
        color: AppTheme.colors.fill

        Text {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: browser.selectionText
            textFormat: Text.PlainText
            font: AppTheme.textFont(13, 600)
            color: AppTheme.colors.textPrimary
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            FileSheetButton {
                kind: "text"
                label: "取消选择"
                onTapped: browser.clearSelection()
            }
            FileSheetButton {
                objectName: "downloadSelected"
                label: "下载到本地"
                iconName: "download"
                onTapped: browser.downloadSelected()
            }
        }
    }
}
