import QtQuick
import Quorvane.Session

// Opens the live control drawer over `area`, one at a time, each opening made afresh from the
// session as it is then.
QtObject {
    id: host

    property ViewerSession session: null
    // The window-sized item that the drawer covers.
    property Item area: null
    // What the drawer's glass blurs.
    property Item backdrop: null
    property Item drawer: null

    signal openFiles()

    // Returns the drawer, whose `closed` tells when it has gone; the open one when it is open.
    function open() {
        if (drawer !== null)
            return drawer
        if (!session || !area)
            return null
        const made = drawerType.createObject(area, {
            session: host.session,
            backdrop: host.backdrop,
            previousFocus: area.Window.window ? area.Window.window.activeFocusItem : null
        })
        made.openFiles.connect(host.openFiles)
        made.closed.connect(() => { if (host.drawer === made) host.drawer = null })
        drawer = made
        return made
    }

    readonly property Component drawerType: Component {
        ControlDrawer {}
    }
}
