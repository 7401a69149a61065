import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The window's content while a user is signed in: the title bar, the navigation rail and the tab
// shown. Closing the window follows the close-behaviour setting; quitting stops the host agent and
// the live session first.
Rectangle {
    id: root

    readonly property real railT: railExpand.value
    readonly property real labelOpacity: Math.max(0, Math.min(1, (railT - 0.3) / 0.7))
    property int hoveredTab: -1

    color: AppTheme.colors.background
    focus: true

    ShellViewModel {
        id: vm
        onReadyToQuit: Qt.quit()
    }

    onWidthChanged: vm.syncRailForWidth(width)
    Component.onCompleted: vm.syncRailForWidth(width)

    QtObject {
        id: railExpand
        property real value: vm.railCollapsed ? 0 : 1
        Behavior on value {
            NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 220; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
        }
    }

    // Not while a live session is open: there the keys belong to the remote computer.
    Shortcut {
        sequences: ["Ctrl+K", "Meta+K"]
        autoRepeat: true
        enabled: viewerHost.page === null
        onActivated: root.openPalette()
    }

    property Item palette: null

    Component {
        id: paletteComponent
        DesktopCommandPalette {
            onConnectRequested: target => viewerHost.flow.connectTo(target)
            onTabRequested: index => vm.selectTab(index)
        }
    }

    // Over the window's overlay, which its glass blurs; over the shell itself without one.
    function openPalette() {
        if (root.palette)
            return
        const overlay = QvPopups.host
        root.palette = paletteComponent.createObject(overlay ? overlay : root, {
            backdrop: overlay ? overlay.backdrop : null,
            previousFocus: root.Window.window ? root.Window.window.activeFocusItem : null,
            z: 10
        })
    }

    Connections {
        target: root.Window.window
        function onClosing(close) {
            if (vm.exiting)
                return
            const action = tray.closeAction(vm.closeAction())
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
            vm.requestExit()
    }

    // Where the desktop has a tray, the window can close into it and come back from it.
    ShellTray {
        id: tray
        toolTip: "Quorvane · " + vm.hostTileText
        onShowRequested: {
            const window = root.Window.window
            window.showNormal()
            window.raise()
            window.requestActivate()
        }
        onQuitRequested: vm.requestExit()
    }

    // Title bar.
    Rectangle {
        id: titleBar
        width: parent.width
        height: 48
        color: AppTheme.colors.surface
        z: 2
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: AppTheme.hairline; color: AppTheme.colors.hairline }

        Row {
            x: 82
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppIconMark { width: 26; height: 26; radius: 6; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Quorvane"
                textFormat: Text.PlainText
                font: {
                    const tight = AppTheme.textFont(13.5, 700)
                    tight.letterSpacing = -0.25
                    return tight
                }
                color: AppTheme.colors.textPrimary
            }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Desktop"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 400); color: AppTheme.colors.textSecondary }
            QvSquircle {
                anchors.verticalCenter: parent.verticalCenter
                width: chip.implicitWidth + 14
                height: 20
                radius: 6
                color: AppTheme.colors.fillAccent
                borderColor: AppTheme.colors.borderAccent
                borderWidth: AppTheme.hairline
                Text { id: chip; anchors.centerIn: parent; text: "120Hz · P2P"; textFormat: Text.PlainText; font: QvTypography.micro(); color: AppTheme.colors.secondary }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            QvPressable {
                objectName: "paletteButton"
                width: paletteRow.implicitWidth + 20
                height: 30
                interactive: true
                accessibleName: "快速跳转"
                onTapped: root.openPalette()
                QvSquircle { anchors.fill: parent; radius: 10; color: AppTheme.colors.fill; borderColor: AppTheme.colors.hairline; borderWidth: AppTheme.hairline }
                Row {
                    id: paletteRow
                    anchors.centerIn: parent
                    spacing: 6
                    QvIcon { width: 12.5; height: 12.5; anchors.verticalCenter: parent.verticalCenter; name: "search"; color: AppTheme.colors.textSecondary }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "快速跳转"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 400); color: AppTheme.colors.textSecondary }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "Ctrl+K"; textFormat: Text.PlainText; font: AppTheme.monoStyle(10.5, 600); color: AppTheme.colors.textSecondary }
                }
            }

            Rectangle {
                objectName: "hostPill"
                anchors.verticalCenter: parent.verticalCenter
                width: pillRow.implicitWidth + 22
                height: 28
                radius: height / 2
                color: AppTheme.colors.fill
                border.color: AppTheme.colors.hairline
                border.width: AppTheme.hairline
                clip: true
                Behavior on width { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 200; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
                Row {
                    id: pillRow
                    x: 11
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    QvPulseDot { anchors.verticalCenter: parent.verticalCenter; size: 7; active: vm.hostRunning }
                    Text {
                        objectName: "hostPillText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.hostPillText
                        textFormat: Text.PlainText
                        lineHeight: 1.15
                        font: AppTheme.textFont(11.5, 400)
                        color: AppTheme.colors.textPrimary
                    }
                }
            }

            TapScale {
                objectName: "shellThemeToggle"
                width: 32
                height: 32
                interactive: true
                pressedScale: 0.94
                accessibleName: "切换深浅主题"
                onTapped: vm.toggleTheme()
                QvSquircle { anchors.fill: parent; radius: 10; color: AppTheme.colors.surface; borderColor: AppTheme.colors.hairline; borderWidth: AppTheme.hairline }
                QvBlurMorphIcon { anchors.centerIn: parent; size: 15; rotationTurns: 0.12; name: AppTheme.dark ? "moon" : "sun"; color: AppTheme.colors.textPrimary }
            }
        }
    }

    // Navigation rail.
    Rectangle {
        id: rail
        objectName: "rail"
        z: 1
        y: titleBar.height
        width: 76 + 164 * root.railT
        height: parent.height - titleBar.height
        color: AppTheme.withAlpha(AppTheme.colors.surface, AppTheme.dark ? 0.8 : 0.84)
        readonly property real inset: 10 + 4 * root.railT
        Rectangle { anchors.right: parent.right; width: AppTheme.hairline; height: parent.height; color: AppTheme.colors.hairline }

        Item {
            id: railBlock
            x: rail.inset
            y: 14
            width: rail.width - 2 * rail.inset
            height: 210
            HoverHandler { onHoveredChanged: if (!hovered) root.hoveredTab = -1 }

            Item {
                width: parent.width
                height: 22
                Text {
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.labelOpacity > 0.01
                    opacity: root.labelOpacity
                    text: "工作区"
                    textFormat: Text.PlainText
                    font: QvTypography.micro()
                    color: AppTheme.colors.textSecondary
                }
                QvPressable {
                    objectName: "railToggle"
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                    x: parent.width - width - (17 * (1 - root.railT) + 4 * root.railT)
                    interactive: true
                    accessibleName: vm.railCollapsed ? "展开侧栏" : "收起侧栏"
                    onTapped: vm.toggleRail()
                    QvIcon { anchors.centerIn: parent; width: 14; height: 14; name: vm.railCollapsed ? "layout-sidebar-inset" : "layout-sidebar"; color: AppTheme.colors.textSecondary }
                }
            }

            // Springs to the entry chosen; stays where it stood while the Hardware tab, which has
            // no entry, is shown.
            QvSpringValue {
                id: indicatorTop
                // The desktop spring.
                dampingRatio: 0.94
                response: 0.22
                Component.onCompleted: jumpTo(24 + 44 * Math.min(vm.currentTab, 3))
            }
            Connections {
                target: vm
                function onTabChanged() {
                    if (vm.currentTab < 4)
                        indicatorTop.animateTo(24 + 44 * vm.currentTab)
                }
            }
            QvSquircle {
                objectName: "railIndicator"
                visible: vm.currentTab < 4
                width: parent.width
                height: 40
                radius: 13
                color: AppTheme.colors.selection
                y: indicatorTop.value
            }
            QvSquircle {
                visible: root.hoveredTab >= 0 && root.hoveredTab !== vm.currentTab && root.hoveredTab < 4
                width: parent.width
                height: 40
                radius: 13
                color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.045) : Qt.rgba(0, 0, 0, 0.045)
                y: 24 + 44 * Math.max(0, root.hoveredTab)
                Behavior on y { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 140; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
            }

            RailEntry {
                objectName: "railEntry0"
                width: railBlock.width
                index: 0
                label: "远程控制"
                iconName: "display"
                selected: vm.currentTab === 0
                hovered: root.hoveredTab === 0
                expansion: root.railT
                labelOpacity: root.labelOpacity
                badge: 0
                onEntered: root.hoveredTab = 0
                onChosen: vm.selectTab(0)
            }
            RailEntry {
                objectName: "railEntry1"
                width: railBlock.width
                index: 1
                label: "我的设备"
                iconName: "pc-display-horizontal"
                selected: vm.currentTab === 1
                hovered: root.hoveredTab === 1
                expansion: root.railT
                labelOpacity: root.labelOpacity
                badge: vm.deviceBadge
                onEntered: root.hoveredTab = 1
                onChosen: vm.selectTab(1)
            }
            RailEntry {
                objectName: "railEntry2"
                width: railBlock.width
                index: 2
                label: "网络扩展"
                iconName: "diagram-3"
                selected: vm.currentTab === 2
                hovered: root.hoveredTab === 2
                expansion: root.railT
                labelOpacity: root.labelOpacity
                badge: 0
                onEntered: root.hoveredTab = 2
                onChosen: vm.selectTab(2)
            }
            RailEntry {
                objectName: "railEntry3"
                width: railBlock.width
                index: 3
                label: "系统设置"
                iconName: "gear"
                selected: vm.currentTab === 3
                hovered: root.hoveredTab === 3
                expansion: root.railT
                labelOpacity: root.labelOpacity
                badge: 0
                onEntered: root.hoveredTab = 3
                onChosen: vm.selectTab(3)
            }
        }

        QvPressable {
            id: hostTile
            objectName: "hostTile"
            x: rail.inset
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            width: rail.width - 2 * rail.inset
            height: 36
            interactive: true
            pressScale: 0.98
            accessibleName: vm.hostTileTooltip
            onTapped: vm.toggleHost()
            HoverHandler { id: tileHover }
            QvSquircle { anchors.fill: parent; radius: 12; color: AppTheme.colors.fill }
            QvPulseDot {
                x: 24 * (1 - root.railT) + 12 * root.railT
                anchors.verticalCenter: parent.verticalCenter
                size: 7.5
                active: vm.hostRunning
            }
            Text {
                objectName: "hostTileText"
                x: 28
                width: parent.width - 28 - 10 - 16
                anchors.verticalCenter: parent.verticalCenter
                visible: root.labelOpacity > 0.01
                opacity: root.labelOpacity
                elide: Text.ElideRight
                text: vm.hostTileText
                textFormat: Text.PlainText
                font: AppTheme.textFont(11.5, 500)
                color: AppTheme.colors.textPrimary
            }
            QvIcon {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: root.labelOpacity > 0.01
                opacity: root.labelOpacity
                width: 12
                height: 12
                name: vm.hostRunning ? "pause-fill" : "play-fill"
                color: AppTheme.colors.textSecondary
            }
            ToolTipText { shown: tileHover.hovered; text: vm.hostTileTooltip }
        }
    }

    // The tab shown, made afresh on every visit. A switch cross-fades two slots: the new tab rises into
    // place (or drops, going to a lower tab) while the old one fades out drifting the other way, and
    // is let go once it has gone.
    Item {
        id: tabArea
        objectName: "tabArea"
        x: rail.width
        y: titleBar.height
        width: parent.width - rail.width
        height: parent.height - titleBar.height
        clip: true

        property TabSlot showing: firstSlot

        function componentFor(tab) {
            return tab === 3 ? settingsTab : tab === 0 ? remoteTab : tab === 1 ? devicesTab
                 : tab === 2 ? networkTab : hardwareTab
        }
        function switchTab() {
            const upward = vm.currentTab > vm.previousTab
            const incoming = showing === firstSlot ? secondSlot : firstSlot
            showing.leave(upward ? -0.008 : 0.008)
            incoming.enter(componentFor(vm.currentTab), upward ? 0.012 : -0.012)
            showing = incoming
        }
        Connections {
            target: vm
            function onTabChanged() { tabArea.switchTab() }
        }

        TabSlot { id: firstSlot; Component.onCompleted: sourceComponent = tabArea.componentFor(vm.currentTab) }
        TabSlot { id: secondSlot }
    }

    component TabSlot: Loader {
        id: slot
        width: tabArea.width
        height: tabArea.height
        property bool leaving: false
        property real shift: 0  // A share of the slot's height.
        property real progress: 1
        readonly property bool current: tabArea.showing === slot && !leaving
        opacity: leaving ? 1 - progress : progress
        y: (leaving ? progress : 1 - progress) * height * shift
        z: leaving ? 0 : 1
        enabled: !leaving

        function enter(component, from) {
            leaveRun.stop()
            leaving = false
            shift = from
            progress = 0
            sourceComponent = null  // A tab that is still fading out is made afresh too.
            sourceComponent = component
            enterRun.restart()
        }
        function leave(toward) {
            enterRun.stop()
            leaving = true
            shift = toward
            progress = 0
            leaveRun.restart()
        }

        NumberAnimation {
            id: enterRun; target: slot; property: "progress"; from: 0; to: 1
            duration: AppTheme.reducedMotion ? 0 : 180
            easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve
        }
        // The old tab plays the ease-in curve backwards: it goes fast at first.
        NumberAnimation {
            id: leaveRun; target: slot; property: "progress"; from: 0; to: 1
            duration: AppTheme.reducedMotion ? 0 : 180
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            onFinished: slot.sourceComponent = null
        }

        // The Remote and Devices tabs connect through the shell; the Remote tab also switches tabs
        // through it.
        onLoaded: if ("connectFlow" in item) item.connectFlow = viewerHost.flow
        Connections {
            target: slot.current && vm.currentTab === 0 ? slot.item : null
            ignoreUnknownSignals: true
            function onSelectTab(index) { vm.selectTab(index) }
        }
    }

    Component { id: settingsTab; DesktopSettingsTab {} }
    Component { id: remoteTab; RemoteTab {} }
    Component { id: devicesTab; DevicesTab {} }
    Component { id: networkTab; DesktopNetworkTab {} }
    Component { id: hardwareTab; DesktopHardwareTab {} }

    // Live sessions open over the whole window.
    ShellViewerHost { id: viewerHost; anchors.fill: parent; z: 3 }

    // The service's notices, at start and whenever more arrive.
    NoticeHost {}

    // One-time assist invitations, opened over the shell.
    AssistInviteWatch { viewerHost: viewerHost }
}
