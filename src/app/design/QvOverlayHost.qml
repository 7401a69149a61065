import QtQuick
import Quorvane.Design

// The window's overlay for dialogs, sheets and toasts, laid over `backdrop` (the app's content,
// which glass on the overlay blurs). Put one over the content; it registers with QvPopups.
Item {
    id: host

    property Item backdrop: null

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
        return dialogFrame.createObject(layer, {
            content: component,
            barrierDismissible: options.barrierDismissible !== false,
            maxWidth: options.maxWidth !== undefined ? options.maxWidth : 420,
            previousFocus: focusedItem()
        })
    }

    function openSheet(component) {
        return sheetFrame.createObject(layer, { content: component, previousFocus: focusedItem() })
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
