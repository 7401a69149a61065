import QtQuick
import Quorvane.Design
import Quorvane.Session

// The drawer's first row: the path's dot and badge, the figures seen when it opened, the relay's
// note, and the close button.
Item {
    id: header

    required property ControlDrawerModel model

    signal closeRequested()

    DrawerColours { id: colours }

    readonly property color pathColour: !model.connected ? colours.accent : model.isRelay ? colours.relay : colours.direct

    implicitHeight: Math.max(30, lines.implicitHeight)

    Row {
        id: lead
        anchors.verticalCenter: lines.verticalCenter
        spacing: 8

        Rectangle {
            objectName: "pathDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: header.pathColour
        }
        Rectangle {
            visible: header.model.transportMode !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: badge.implicitWidth + 12
            height: badge.implicitHeight + 4
            radius: 6
            color: AppTheme.withAlpha(header.model.isRelay ? colours.relay : colours.direct, 0.16)
            Text {
                id: badge
                anchors.centerIn: parent
                text: header.model.transportMode
                textFormat: Text.PlainText
                font: AppTheme.textFont(10.5, 700)
                color: header.model.isRelay ? colours.relayText : colours.direct
            }
        }
    }

    Column {
        id: lines
        anchors.left: lead.right
        anchors.leftMargin: 8
        anchors.right: close.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            objectName: "drawerFigures"
            width: parent.width
            text: header.model.figures
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: header.model.connected ? AppTheme.monoStyle(13, 600) : AppTheme.textFont(13.5, 600)
            color: colours.text
        }
        Text {
            objectName: "relayLimitLine"
            visible: header.model.isRelay && !header.model.isLan
            width: parent.width
            text: "中继通道限速 · 后台每 5s 自动尝试切回直连"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.textFont(10.5, 500)
            color: colours.relayText
        }
    }

    TapScale {
        id: close
        objectName: "drawerClose"
        anchors.right: parent.right
        anchors.verticalCenter: lines.verticalCenter
        width: 30
        height: 30
        interactive: true
        pressedScale: 0.94
        accessibleName: "关闭"
        onTapped: header.closeRequested()

        Rectangle {
            anchors.fill: parent
            radius: 15
            color: colours.chipFill
            border.width: 1
            border.color: colours.chipBorder
        }
        QvIcon {
            anchors.centerIn: parent
            width: 13
            height: 13
            name: "x-lg"
            color: colours.text
        }
    }
}
