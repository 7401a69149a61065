import QtQuick
import Quorvane.Design
import Quorvane.Shell

// What closing the window does: it follows the close-behaviour setting (asking when the user has
// not chosen), hides into the tray where the desktop has one, and quits only through the view
// model, which stops the host agent and the live session first.
Item {
    id: root

    required property ShellViewModel vm

    Connections {
        target: root.Window.window
        function onClosing(close) {
            if (root.vm.exiting)
                return
            const action = tray.closeAction(root.vm.closeAction())
            close.accepted = false
            if (action === "ask")
                root.askHowToClose()
            else
                root.closeAs(action)
        }
    }

    Component {
        id: closeAsk
        CloseAskDialog {}
    }

    function askHowToClose() {
        const dialog = QvPopups.showQvDialog(closeAsk, { maxWidth: 380 })
        if (dialog)
            dialog.closed.connect(result => root.closeAs(result === "tray" ? tray.closeAction("tray") : result))
    }

    function closeAs(action) {
        if (action === "tray")
            root.Window.window.hide()
        else if (action === "minimise")
            root.Window.window.showMinimized()
        else if (action === "exit")
            root.vm.requestExit()
    }

    // Where the desktop has a tray, the window can close into it and come back from it.
    ShellTray {
        id: tray
        toolTip: "Quorvane · " + root.vm.hostTileText
        onShowRequested: {
            const window = root.Window.window
            window.showNormal()
            window.raise()
            window.requestActivate()
        }
        onQuitRequested: root.vm.requestExit()
    }
}
