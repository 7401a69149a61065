import QtQuick
import Quorvane.Design

// One of the first-run screen's promises: an icon in a small box, a title and a description.
Row {
    id: root

    property string iconName: ""
    property string title: ""
    property string text: ""

    spacing: 12

    QvSquircle {
        width: 30
        height: 30
        radius: 10
        color: AppTheme.colors.fill
        borderColor: AppTheme.colors.hairline
        borderWidth: AppTheme.hairline
        QvIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            name: root.iconName
            color: AppTheme.colors.textPrimary
        }
    }
    Column {
        width: root.width - 42
        spacing: 2
        Text {
            text: root.title
            textFormat: Text.PlainText
            font: AppTheme.textFont(13, 600)
            color: AppTheme.colors.textPrimary
        }
        Text {
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.45
            font: AppTheme.textFont(11.5, 400)
            color: AppTheme.colors.textSecondary
        }
    }
}
