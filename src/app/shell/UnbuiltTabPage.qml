import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The page of a tab whose screens are not in this build yet: its title and a plain note saying so.
DesktopPageContainer {
    id: root

    property string title: ""
    property string iconName: ""

    Text {
        text: root.title
        textFormat: Text.PlainText
        font: AppTheme.textFont(18, 700)
        color: AppTheme.colors.textPrimary
    }
    Item { width: 1; height: 20 }
    QvCard {
        objectName: "unbuiltNote"
        width: root.contentWidth
        height: 180
        padding: 24
        Column {
            anchors.centerIn: parent
            spacing: 10
            QvIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 28; height: 28; name: root.iconName; color: AppTheme.colors.textSecondary }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "此页面尚未开放"
                textFormat: Text.PlainText
                font: AppTheme.textFont(14, 600)
                color: AppTheme.colors.textPrimary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "当前版本暂未提供这一页面的功能，敬请期待后续更新。"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12, 400)
                color: AppTheme.colors.textSecondary
            }
        }
    }
}
