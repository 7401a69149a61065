import QtQuick
import Quorvane.Design

// One row of the command palette, with its group's heading above it when the group begins here.
Item {
    id: root

    property var entry: ({})
    property int rowIndex: 0
    property bool highlighted: false

    // The pointer is over the row, at this point of the window.
    signal hovered(point at)
    signal chosen()

    readonly property real headingHeight: !entry.showsGroup ? 0 : (rowIndex === 0 ? 2 : 10) + heading.implicitHeight + 4

    implicitHeight: headingHeight + box.height

    Text {
        id: heading
        visible: root.entry.showsGroup === true
        x: 10
        y: root.rowIndex === 0 ? 2 : 10
        width: root.width - 20
        text: root.entry.group || ""
        textFormat: Text.PlainText
        font: QvTypography.micro()
        color: AppTheme.colors.textLabel
        elide: Text.ElideRight
    }

    QvSquircle {
        id: box
        objectName: "paletteRow"
        y: root.headingHeight
        width: root.width
        height: Math.max(lines.implicitHeight, 16) + 18
        radius: 11
        color: root.highlighted ? AppTheme.colors.selection : AppTheme.withAlpha(AppTheme.colors.selection, 0)
        Accessible.role: Accessible.Button
        Accessible.name: root.entry.title || ""
        Accessible.description: root.entry.subtitle || ""
        Accessible.onPressAction: root.chosen()

        Behavior on color {
            ColorAnimation { duration: AppTheme.reducedMotion ? 0 : 110; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
        }

        QvIcon {
            id: icon
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: root.entry.icon || ""
            color: root.highlighted ? AppTheme.colors.textPrimary : AppTheme.colors.textSecondary
        }

        Column {
            id: lines
            x: icon.x + icon.width + 12
            width: trailing.x - x - 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "paletteRowTitle"
                width: parent.width
                text: root.entry.title || ""
                textFormat: Text.PlainText
                font: AppTheme.textFont(13.5, root.highlighted ? 600 : 500)
                color: AppTheme.colors.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                text: root.entry.subtitle || ""
                textFormat: Text.PlainText
                font: AppTheme.textFont(11.5, 400)
                color: AppTheme.colors.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Row {
            id: trailing
            x: parent.width - width - 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            QvPulseDot {
                visible: root.entry.hasStatus === true
                anchors.verticalCenter: parent.verticalCenter
                size: 6.5
                active: root.entry.online === true
            }
            Text {
                visible: text !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: root.entry.badge || ""
                textFormat: Text.PlainText
                font: AppTheme.textFont(11, 600)
                color: root.entry.online === true ? AppTheme.colors.success : AppTheme.colors.textSecondary
            }
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPositionChanged: mouse => root.hovered(mapToItem(null, mouse.x, mouse.y))
            onClicked: root.chosen()
        }
    }
}
