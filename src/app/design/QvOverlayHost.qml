import QtQuick
import Quorvane.Design

// The window's overlay for dialogs, sheets and toasts, laid over `backdrop` (the app's content,
// which glass on the overlay blurs). Put one over the content; it registers with QvPopups.
Item {
    id: host

    property Item backdrop: null
    // A dialog or sheet is open (or still closing).
    readonly property bool modalOpen: layer.children.length > 0

    Component.onCompleted: QvPopups.host = host
    Component.onDestruction: if (QvPopups.host === host) QvPopups.host = null

    Component {
        id: dialogFrame
        QvDialogFrame {}
    }

    Component {
        id: sheetFrame
        QvSheetFrame {}
    }

    Component {
        id: toastBanner
        QvTopToastBanner {}
    }

    function focusedItem() {
        return host.Window.window ? host.Window.window.activeFocusItem : null
    }

    function openDialog(component, options) {
        const properties = {
            content: component,
            barrierDismissible: options.barrierDismissible !== false,
            maxWidth: options.maxWidth !== undefined ? options.maxWidth : 420,
            previousFocus: focusedItem()
        }
        // A modal of its own look: its barrier, label, timing, starting scale and curve.
        for (const key of ["barrierColor", "barrierName", "duration", "fromScale", "outCubic"]) {
            if (options[key] !== undefined)
                properties[key] = options[key]
        }
        return dialogFrame.createObject(layer, properties)
    }

    function openSheet(component, options) {
        const properties = { content: component, previousFocus: focusedItem() }
        // A sheet of its own look: its corners, top edge and width cap.
        for (const key of ["radius", "edgeColor", "maxWidth", "capOnTabletOnly"]) {
            if (options && options[key] !== undefined)
                properties[key] = options[key]
        }
        return sheetFrame.createObject(layer, properties)
    }

    function openToast(message, isError) {
        const toast = toastBanner.createObject(toasts, { message: message, isError: isError, backdrop: host.backdrop })
        toast.dismissed.connect(() => QvPopups.toastDismissed(toast))
        return toast
    }

    Item {
        id: layer
        anchors.fill: parent
    }

    Item {
        id: toasts
        anchors.fill: parent
    }
}
