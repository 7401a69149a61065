import QtQuick
import Quorvane.Shell

// The content of a notice's dialog or sheet. It takes its notice from `ShellDialogs.context` when
// it is made and keeps it, also while a later notice is being opened.
Item {
    id: root

    property var dialog: null
    property var sheet: null
    property NoticeViewModel notice: null
    readonly property real insetX: sheet ? 20 : 0

    objectName: "noticePopup"
    implicitWidth: body.implicitWidth + 2 * insetX
    implicitHeight: body.implicitHeight + (sheet ? 32 : 0)

    Component.onCompleted: {
        notice = ShellDialogs.context
        if (notice)
            body.setSource("NoticeBody.qml", { notice: notice })
    }

    Loader {
        id: body
        x: root.insetX
        y: root.sheet ? 8 : 0
        width: root.width - 2 * root.insetX
        onLoaded: item.frame = Qt.binding(() => root.dialog || root.sheet)
    }
}
