import QtQuick
import Quorvane.Design

// Stands for a screen whose module is not part of this build; it names the screen's key.
Rectangle {
    id: root

    property string screenKey: ""

    color: AppTheme.colors.background

    Text {
        anchors.centerIn: parent
        text: root.screenKey
        textFormat: Text.PlainText
        font: AppTheme.textFont(15, 500)
        color: AppTheme.colors.textSecondary
    }
}
