import QtQuick

// The dialogs and sheets open over one tab. They belong to the tab and go with it, so that none
// stays over another tab with nothing left to save into.
QtObject {
    id: owned

    property var open: []

    // Returns `opened` (a dialog or sheet, or null), now owned by the tab.
    function track(opened) {
        if (opened) {
            owned.open = owned.open.concat([opened])
            opened.closed.connect(() => owned.open = owned.open.filter(dialog => dialog !== opened))
        }
        return opened
    }

    Component.onDestruction: {
        for (const dialog of owned.open) {
            if (dialog)
                dialog.destroy()
        }
    }
}
