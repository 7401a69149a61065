import QtQuick
import Quorvane.Design

// A typed side of the virtual display in the quality sheet, with its label above the text. It
// takes any text; what does not read as a number keeps the size as it is.
Rectangle {
    id: field

    property string text: ""
    property string label: ""

    signal edited(string text)

    height: 44
    radius: 10
    color: AppTheme.colors.fill
    border.width: 1
    border.color: input.activeFocus ? AppTheme.colors.primary : AppTheme.colors.hairline

    Text {
        x: 10
        y: 5
        text: field.label
        textFormat: Text.PlainText
        font: AppTheme.textFont(11, 400)
        color: AppTheme.colors.textSecondary
    }
    TextInput {
        id: input
        x: 10
        y: 20
        width: parent.width - 20
        text: field.text
        font.family: AppTheme.monoFamily
        font.pixelSize: 13
        color: AppTheme.colors.textPrimary
        selectionColor: AppTheme.colors.selection
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        clip: true
        onTextEdited: field.edited(text)
        Accessible.name: field.label
    }
}
