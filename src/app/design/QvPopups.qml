pragma Singleton
import QtQuick

// The routines through which screens show dialogs, toasts and bottom sheets. They go to the window's
// overlay (QvOverlayHost), which registers itself here; without one nothing is shown.
QtObject {
    id: popups

    property var host: null
    // The one toast on screen, or null.
    property var currentToast: null
    // While a dialog or sheet is open, the keys and commands of the screen under it wait.
    readonly property bool modalOpen: host ? host.modalOpen : false

    // Opens `component` in a dialog; the returned dialog's `closed(result)` tells how it ended
    // (undefined when the barrier or Escape closed it). Options: barrierDismissible, maxWidth.
    function showQvDialog(component, options) {
        return host ? host.openDialog(component, options || {}) : null
    }

    // Shows a short message at the top of the window; a newer one replaces it at once.
    function showQvSnackBar(message, isError) {
        if (!host)
            return
        dismissQvToast()
        currentToast = host.openToast(String(message), isError === true)
    }

    // Removes the toast on screen at once, without its exit animation.
    function dismissQvToast() {
        const toast = currentToast
        currentToast = null
        if (toast)
            toast.destroy()
    }

    // Opens `component` in a modal sheet rising from the bottom; `closed(result)` as for dialogs.
    // `options` may give the sheet's own `radius`, `edgeColor`, `maxWidth` and `capOnTabletOnly`.
    function showQvBottomSheet(component, options) {
        return host ? host.openSheet(component, options) : null
    }

    // A toast's exit finished: it leaves, and clears the slot only while the slot still holds it.
    function toastDismissed(toast) {
        if (currentToast === toast)
            currentToast = null
        toast.destroy()
    }
}
