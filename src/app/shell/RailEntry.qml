import QtQuick
import Quorvane.Design
import Quorvane.Shell

// One entry of the navigation rail: an icon, and a label while the rail is wide enough.
Item {
    id: root

    property int index: 0
    property string label: ""
    property string iconName: ""
    property bool selected: false
    property bool hovered: false
    property real expansion: 1
    property real labelOpacity: 1
    property int badge: 0
    // The shell's page: a change hides the tooltip.
    property int page: -1
    readonly property bool lit: selected || hovered

    signal entered()
    signal chosen()

    y: 24 + 44 * index
    height: 40
    Accessible.role: Accessible.Button
    Accessible.name: label

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: if (hovered) root.entered()
    }
    TapHandler {
        onPressedChanged: if (pressed) tip.dismiss()
        onTapped: root.chosen()
    }

    QvIcon {
        x: 19.5 * (1 - root.expansion) + 12 * root.expansion
        anchors.verticalCenter: parent.verticalCenter
        width: 17
        height: 17
        scale: root.selected ? 1.06 : 1
        name: root.iconName
        color: root.lit ? AppTheme.colors.textPrimary : AppTheme.colors.textSecondary
        Behavior on scale { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 150; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
    }
    Text {
        x: 39
        width: parent.width - 39 - 10 - (badgeBox.visible ? badgeBox.width + 4 : 0)
        anchors.verticalCenter: parent.verticalCenter
        visible: root.labelOpacity > 0.01
        opacity: root.labelOpacity
        elide: Text.ElideRight
        text: root.label
        textFormat: Text.PlainText
        font: AppTheme.textFont(13, root.selected ? 600 : 500)
        color: root.lit ? AppTheme.colors.textPrimary : AppTheme.colors.textSecondary
    }
    QvSquircle {
        id: badgeBox
        objectName: "deviceBadge"
        visible: root.badge > 0
        x: root.labelOpacity > 0.01 ? parent.width - width - 8 : parent.width - width - 4
        y: root.labelOpacity > 0.01 ? (parent.height - height) / 2 : 3
        width: Math.max(18, badgeText.implicitWidth + 8)
        height: 16
        radius: 6
        color: AppTheme.colors.fill
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: String(root.badge)
            textFormat: Text.PlainText
            font: AppTheme.monoStyle(10, 600)
            color: AppTheme.colors.textPrimary
        }
    }
    ToolTipText { id: tip; objectName: "railTip"; shown: root.expansion < 0.45 && hover.hovered; page: root.page; text: root.label }
}
