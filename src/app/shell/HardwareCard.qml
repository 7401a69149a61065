import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A card of the Hardware tab: a glyph, a title and an optional state badge over its rows and
// buttons.
QvCard {
    id: root

    default property alias rows: body.data
    property string title: ""
    property string iconName: ""
    property color iconColor: AppTheme.colors.textPrimary
    property string badge: ""
    property string badgeTint: "neutral"
    readonly property real bodyHeight: body.implicitHeight + 32 + 12

    padding: 18
    implicitHeight: bodyHeight + 2 * padding

    Item {
        id: header
        width: root.width - 2 * root.padding
        height: 32
        QvIcon {
            id: glyph
            visible: root.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            name: root.iconName
            color: root.iconColor
        }
        Text {
            id: titleText
            objectName: "cardTitle"
            x: glyph.visible ? 28 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - x - (badgeChip.visible ? badgeChip.width + 10 : 0))
            elide: Text.ElideRight
            text: root.title
            textFormat: Text.PlainText
            font: AppTheme.textFont(14, 600)
            color: AppTheme.colors.textPrimary
        }
        HardwareBadge {
            id: badgeChip
            objectName: "cardBadge"
            visible: root.badge !== ""
            x: titleText.x + titleText.width + 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.badge
            tint: root.badgeTint
        }
    }
    Column {
        id: body
        y: header.height + 12
        width: root.width - 2 * root.padding
    }
}
