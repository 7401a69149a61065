import QtQuick
import Quorvane.Design

// A short line under a card's note that says what the card does not do yet.
Row {
    id: root

    property string text: ""

    spacing: 6
    QvIcon { id: mark; y: 2; width: 13; height: 13; name: "info-circle"; color: AppTheme.colors.warning }
    Text {
        width: root.width - mark.width - root.spacing
        wrapMode: Text.Wrap
        text: root.text
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, 500)
        color: AppTheme.colors.textSecondary
    }
}
