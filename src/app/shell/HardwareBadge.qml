import QtQuick
import Quorvane.Design

// The state chip beside a Hardware card's title: "success", "accent" or "neutral" tint.
Item {
    id: root

    property string text: ""
    property string tint: "neutral"

    readonly property color ink: tint === "success" ? AppTheme.colors.success
                                                    : tint === "accent" ? AppTheme.colors.secondary : AppTheme.colors.textSoft

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 22

    QvSquircle {
        anchors.fill: parent
        radius: 7
        color: root.tint === "neutral" ? AppTheme.colors.fill
                                       : root.tint === "accent" ? AppTheme.colors.fillAccent : AppTheme.withAlpha(AppTheme.colors.success, 0.12)
        borderColor: root.tint === "neutral" ? AppTheme.colors.border
                                             : root.tint === "accent" ? AppTheme.colors.borderAccent : AppTheme.withAlpha(AppTheme.colors.success, 0.3)
        borderWidth: AppTheme.hairline
    }
    Text {
        id: label
        objectName: "badgeText"
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: AppTheme.textFont(11, 600)
        color: root.ink
    }
}
