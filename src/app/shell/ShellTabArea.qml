import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The tab shown, made afresh on every visit. A switch cross-fades two slots: the new tab rises into
// place (or drops, going to a lower tab) while the old one fades out drifting the other way, and
// is let go once it has gone.
Item {
    id: tabArea

    required property ShellViewModel vm
    // How the Remote and Devices tabs open a live session.
    required property ConnectFlow connectFlow

    objectName: "tabArea"
    clip: true

    property TabSlot showing: firstSlot

    function componentFor(tab) {
        return tab === 3 ? settingsTab : tab === 0 ? remoteTab : tab === 1 ? devicesTab
             : tab === 2 ? networkTab : hardwareTab
    }
    function switchTab() {
        const upward = tabArea.vm.currentTab > tabArea.vm.previousTab
        const incoming = showing === firstSlot ? secondSlot : firstSlot
        showing.leave(upward ? -0.008 : 0.008)
        incoming.enter(componentFor(tabArea.vm.currentTab), upward ? 0.012 : -0.012)
        showing = incoming
    }
    Connections {
        target: tabArea.vm
        function onTabChanged() { tabArea.switchTab() }
    }

    TabSlot { id: firstSlot; Component.onCompleted: sourceComponent = tabArea.componentFor(tabArea.vm.currentTab) }
    TabSlot { id: secondSlot }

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
        onLoaded: if ("connectFlow" in item) item.connectFlow = tabArea.connectFlow
        Connections {
            target: slot.current && tabArea.vm.currentTab === 0 ? slot.item : null
            ignoreUnknownSignals: true
            function onSelectTab(index) { tabArea.vm.selectTab(index) }
        }
    }

    Component { id: settingsTab; DesktopSettingsTab {} }
    Component { id: remoteTab; RemoteTab {} }
    Component { id: devicesTab; DevicesTab {} }
    Component { id: networkTab; DesktopNetworkTab {} }
    Component { id: hardwareTab; DesktopHardwareTab {} }
}
