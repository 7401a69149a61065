import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The window's content while a user is signed in: the title bar, the navigation rail and the tab
// shown. Closing the window follows the close-behaviour setting; quitting stops the host agent and
// the live session first.
Rectangle {
    id: root

    color: AppTheme.colors.background
    focus: true

    ShellViewModel {
        id: vm
        onReadyToQuit: Qt.quit()
    }

    // The window's own frame follows the theme shown.
    readonly property bool dark: AppTheme.dark
    onDarkChanged: vm.syncNativeWindowTheme(dark)

    onWidthChanged: vm.syncRailForWidth(width)
    Component.onCompleted: {
        vm.syncRailForWidth(width)
        vm.syncNativeWindowTheme(dark)
    }

    // Not while a live session is open, where the keys belong to the remote computer, nor over a
    // dialog, whose tab must stay until it is answered.
    Shortcut {
        sequences: ["Ctrl+K", "Meta+K"]
        autoRepeat: true
        enabled: route.viewer === null && !QvPopups.modalOpen
        onActivated: root.openPalette()
    }

    property Item palette: null

    Component {
        id: paletteComponent
        DesktopCommandPalette {
            onConnectRequested: target => { if (!QvPopups.modalOpen) route.flow.connectTo(target) }
            onTabRequested: index => { if (!QvPopups.modalOpen) vm.selectTab(index) }
        }
    }

    // Over the window's overlay, which its glass blurs; over the shell itself without one.
    function openPalette() {
        if (root.palette || QvPopups.modalOpen)
            return
        const overlay = QvPopups.host
        root.palette = paletteComponent.createObject(overlay ? overlay : root, {
            backdrop: overlay ? overlay.backdrop : null,
            previousFocus: root.Window.window ? root.Window.window.activeFocusItem : null,
            z: 10
        })
    }

    ShellCloseFlow { vm: vm }

    // The shell's own page, under the live sessions' route.
    Item {
        id: shellPage
        anchors.fill: parent

        ShellTitleBar {
            id: titleBar
            width: parent.width
            z: 2
            vm: vm
            onPaletteRequested: root.openPalette()
        }

        ShellRail {
            id: rail
            z: 1
            y: titleBar.height
            height: parent.height - titleBar.height
            vm: vm
        }

        ShellTabArea {
            x: rail.width
            y: titleBar.height
            width: parent.width - rail.width
            height: parent.height - titleBar.height
            vm: vm
            connectFlow: route.flow
        }
    }

    // Live sessions open over the whole window.
    SessionRoute { id: route; anchors.fill: parent; z: 3; base: shellPage }

    // The service's notices, at start and whenever more arrive.
    NoticeHost {}

    // One-time assist invitations, opened over the shell.
    AssistInviteWatch { route: route }
}
