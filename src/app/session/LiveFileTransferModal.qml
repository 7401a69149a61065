import QtQuick
import Quorvane.Design
import Quorvane.Session

// Opens a session's remote file browser over the window: a bottom sheet in narrow windows and a
// dialog in wide ones. Closing it leaves the transfers running. One browser is open at a time.
Item {
    id: modal

    // The sheet or dialog frame on screen, or null.
    property var frame: null

    visible: false

    // Returns the sheet or dialog frame, whose `closed` tells when it has gone; null without one.
    function show(controller, title, areaWidth, areaHeight) {
        if (!controller)
            return null
        FileSheetContext.controller = controller
        FileSheetContext.title = title
        FileSheetContext.areaHeight = areaHeight
        const opened = Responsive.isTablet(areaWidth, areaHeight)
            ? QvPopups.showQvDialog(dialogBody, { maxWidth: Math.min(0.86 * areaWidth, 580), barrierDismissible: true })
            : QvPopups.showQvBottomSheet(sheetBody)
        if (opened) {
            modal.frame = opened
            opened.closed.connect(() => { if (modal.frame === opened) modal.frame = null })
        }
        return opened
    }

    // The browser belongs to its session: it goes with the screen that opened it.
    Component.onDestruction: {
        if (modal.frame)
            modal.frame.destroy()
    }

    Component {
        id: sheetBody
        LiveFileTransferSheet {
            controller: FileSheetContext.controller
            title: FileSheetContext.title
            asSheet: true
            areaHeight: FileSheetContext.areaHeight
        }
    }

    Component {
        id: dialogBody
        LiveFileTransferSheet {
            controller: FileSheetContext.controller
            title: FileSheetContext.title
            asSheet: false
            areaHeight: FileSheetContext.areaHeight
        }
    }
}
