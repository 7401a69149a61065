import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The navigation rail: the four tabs' entries with the sprung indicator, and the host agent's tile.
// It narrows to icons below the wide-desktop width, unless the user has toggled it.
Rectangle {
    id: rail

    required property ShellViewModel vm
    // 0 collapsed, 1 expanded; the labels show only over the last 70 %.
    readonly property real railT: railExpand.value
    readonly property real labelOpacity: Math.max(0, Math.min(1, (railT - 0.3) / 0.7))
    property int hoveredTab: -1

    objectName: "rail"
    width: 76 + 164 * railT
    color: AppTheme.withAlpha(AppTheme.colors.surface, AppTheme.dark ? 0.8 : 0.84)
    readonly property real inset: 10 + 4 * rail.railT

    QtObject {
        id: railExpand
        property real value: rail.vm.railCollapsed ? 0 : 1
        Behavior on value {
            NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 220; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
        }
    }
    Rectangle { anchors.right: parent.right; width: AppTheme.hairline; height: parent.height; color: AppTheme.colors.hairline }

    Item {
        id: railBlock
        x: rail.inset
        y: 14
        width: rail.width - 2 * rail.inset
        height: 210
        HoverHandler { onHoveredChanged: if (!hovered) rail.hoveredTab = -1 }

        Item {
            width: parent.width
            height: 22
            Text {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: rail.labelOpacity > 0.01
                opacity: rail.labelOpacity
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
                x: parent.width - width - (17 * (1 - rail.railT) + 4 * rail.railT)
                interactive: true
                accessibleName: rail.vm.railCollapsed ? "展开侧栏" : "收起侧栏"
                onTapped: rail.vm.toggleRail()
                QvIcon { anchors.centerIn: parent; width: 14; height: 14; name: rail.vm.railCollapsed ? "layout-sidebar-inset" : "layout-sidebar"; color: AppTheme.colors.textSecondary }
            }
        }

        // Springs to the entry chosen; stays where it stood while the Hardware tab, which has
        // no entry, is shown.
        QvSpringValue {
            id: indicatorTop
            spring: QvSpringValue.Desktop
            Component.onCompleted: jumpTo(24 + 44 * Math.min(rail.vm.currentTab, 3))
        }
        Connections {
            target: rail.vm
            function onTabChanged() {
                if (rail.vm.currentTab < 4)
                    indicatorTop.animateTo(24 + 44 * rail.vm.currentTab)
            }
        }
        QvSquircle {
            objectName: "railIndicator"
            visible: rail.vm.currentTab < 4
            width: parent.width
            height: 40
            radius: 13
            color: AppTheme.colors.selection
            y: indicatorTop.value
        }
        QvSquircle {
            visible: rail.hoveredTab >= 0 && rail.hoveredTab !== rail.vm.currentTab && rail.hoveredTab < 4
            width: parent.width
            height: 40
            radius: 13
            color: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.045) : Qt.rgba(0, 0, 0, 0.045)
            y: 24 + 44 * Math.max(0, rail.hoveredTab)
            Behavior on y { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 140; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
        }

        RailEntry {
            objectName: "railEntry0"
            width: railBlock.width
            index: 0
            label: "远程控制"
            iconName: "display"
            selected: rail.vm.currentTab === 0
            hovered: rail.hoveredTab === 0
            expansion: rail.railT
            labelOpacity: rail.labelOpacity
            page: rail.vm.currentTab
            badge: 0
            onEntered: rail.hoveredTab = 0
            onChosen: rail.vm.selectTab(0)
        }
        RailEntry {
            objectName: "railEntry1"
            width: railBlock.width
            index: 1
            label: "我的设备"
            iconName: "pc-display-horizontal"
            selected: rail.vm.currentTab === 1
            hovered: rail.hoveredTab === 1
            expansion: rail.railT
            labelOpacity: rail.labelOpacity
            page: rail.vm.currentTab
            badge: rail.vm.deviceBadge
            onEntered: rail.hoveredTab = 1
            onChosen: rail.vm.selectTab(1)
        }
        RailEntry {
            objectName: "railEntry2"
            width: railBlock.width
            index: 2
            label: "网络扩展"
            iconName: "diagram-3"
            selected: rail.vm.currentTab === 2
            hovered: rail.hoveredTab === 2
            expansion: rail.railT
            labelOpacity: rail.labelOpacity
            page: rail.vm.currentTab
            badge: 0
            onEntered: rail.hoveredTab = 2
            onChosen: rail.vm.selectTab(2)
        }
        RailEntry {
            objectName: "railEntry3"
            width: railBlock.width
            index: 3
            label: "系统设置"
            iconName: "gear"
            selected: rail.vm.currentTab === 3
            hovered: rail.hoveredTab === 3
            expansion: rail.railT
            labelOpacity: rail.labelOpacity
            page: rail.vm.currentTab
            badge: 0
            onEntered: rail.hoveredTab = 3
            onChosen: rail.vm.selectTab(3)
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
        accessibleName: rail.vm.hostTileTooltip
        onTapped: rail.vm.toggleHost()
        onPressedChanged: if (pressed) tileTip.dismiss()
        QvSquircle { anchors.fill: parent; radius: 12; color: AppTheme.colors.fill }
        QvPulseDot {
            x: 24 * (1 - rail.railT) + 12 * rail.railT
            anchors.verticalCenter: parent.verticalCenter
            size: 7.5
            active: rail.vm.hostRunning
        }
        Text {
            objectName: "hostTileText"
            x: 28
            width: parent.width - 28 - 10 - 16
            anchors.verticalCenter: parent.verticalCenter
            visible: rail.labelOpacity > 0.01
            opacity: rail.labelOpacity
            elide: Text.ElideRight
            text: rail.vm.hostTileText
            textFormat: Text.PlainText
            font: AppTheme.textFont(11.5, 500)
            color: AppTheme.colors.textPrimary
        }
        QvIcon {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: rail.labelOpacity > 0.01
            opacity: rail.labelOpacity
            width: 12
            height: 12
            name: rail.vm.hostRunning ? "pause-fill" : "play-fill"
            color: AppTheme.colors.textSecondary
        }
        ToolTipText { id: tileTip; objectName: "hostTileTip"; shown: hostTile.hovered; page: rail.vm.currentTab; text: rail.vm.hostTileTooltip }
    }
}
