import QtQuick
import Quorvane.Design

// The full-width box shown where a device list has nothing to show.
QvSquircle {
    id: root

    property string text: ""
    property string iconName: ""

    height: column.implicitHeight + 36
    radius: 14
    color: AppTheme.colors.fill
    borderColor: AppTheme.colors.hairline
    borderWidth: AppTheme.hairline

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 10
        QvIcon { visible: root.iconName !== ""; anchors.horizontalCenter: parent.horizontalCenter; width: 30; height: 30; name: root.iconName; color: AppTheme.colors.textSecondary }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 400)
            color: AppTheme.colors.textSecondary
        }
    }
}
