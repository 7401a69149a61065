import QtQuick
import Quorvane.Design

// A small label chip: plain (neutral fill) or accent, in the text or the monospaced face.
Item {
    id: root

    property string text: ""
    property bool accent: false
    property bool mono: false
    // Longer text is cut with an ellipsis.
    property real maxWidth: Infinity

    implicitWidth: Math.min(label.implicitWidth + 16, maxWidth)
    implicitHeight: 22

    QvSquircle {
        anchors.fill: parent
        radius: 7
        color: root.accent ? AppTheme.colors.fillAccent : AppTheme.colors.fill
        borderColor: root.accent ? AppTheme.colors.borderAccent : AppTheme.colors.border
        borderWidth: AppTheme.hairline
    }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 16)
        elide: Text.ElideRight
        text: root.text
        textFormat: Text.PlainText
        font: root.mono ? AppTheme.monoStyle(11, root.accent ? 600 : 500) : AppTheme.textFont(11, root.accent ? 600 : 500)
        color: root.accent ? AppTheme.colors.secondary : AppTheme.colors.textSoft
    }
}
