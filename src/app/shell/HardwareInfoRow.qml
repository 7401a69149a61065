import QtQuick
import Quorvane.Design
import Quorvane.Shell

// One line of a Hardware card: the label at the left, the value right-aligned on one line, and a
// hairline under it unless it is the card's last.
Item {
    id: root

    property string label: ""
    property string value: ""
    property bool highlightOk: false
    property bool mono: false
    property bool last: false
    property bool error: false
    property bool busy: false

    implicitHeight: 40
    height: implicitHeight

    Text {
        id: labelText
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        textFormat: Text.PlainText
        font: AppTheme.textFont(12.5, 400)
        color: AppTheme.colors.textSecondary
    }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        BusyRing {
            visible: root.busy
            running: root.busy
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            stroke: 1.6
            color: AppTheme.colors.textSecondary
        }
        QvIcon {
            visible: root.error
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: "exclamation-circle"
            color: AppTheme.colors.error
        }
        Text {
            id: valueText
            objectName: "infoValue"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - labelText.implicitWidth - 16 - (root.busy || root.error ? 19 : 0))
            elide: Text.ElideRight
            text: root.value
            textFormat: Text.PlainText
            font: root.mono ? AppTheme.monoStyle(11.5, 500) : AppTheme.textFont(12, 500)
            color: root.error ? AppTheme.colors.error : root.highlightOk ? AppTheme.colors.success : AppTheme.colors.textPrimary
        }
    }
    Rectangle {
        visible: !root.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: AppTheme.hairline
        color: AppTheme.colors.hairline
    }
}
