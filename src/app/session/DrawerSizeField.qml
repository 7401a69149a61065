import QtQuick
import Quorvane.Design
import Quorvane.Session

// A typed side of the virtual display in the control drawer: digits only.
Rectangle {
    id: field

    property string text: ""
    property string hint: ""

    signal edited(string text)

    DrawerColours { id: colours }

    height: 36
    radius: 10
    color: colours.card
    border.width: 1
    border.color: input.activeFocus ? colours.text : colours.chipBorder

    TextInput {
        id: input
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        verticalAlignment: TextInput.AlignVCenter
        text: field.text
        font: AppTheme.monoStyle(12.5, 500)
        color: colours.text
        selectionColor: AppTheme.withAlpha(colours.accent, 0.4)
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        selectByMouse: true
        clip: true
        onTextEdited: field.edited(text)
        Accessible.name: field.hint
    }
    Text {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text === ""
        text: field.hint
        textFormat: Text.PlainText
        font: AppTheme.textFont(12.5, 400)
        color: colours.secondary
    }
}
