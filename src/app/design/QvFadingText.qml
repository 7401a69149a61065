import QtQuick
import Quorvane.Design

// A line of plain text that cross-fades to its new text instead of changing in place.
Item {
    id: root

    property string text: ""
    property font font: AppTheme.textFont(11, 500)
    property color color: "white"
    property int duration: 150

    property bool firstShown: true

    implicitWidth: Math.max(first.implicitWidth, second.implicitWidth)
    implicitHeight: Math.max(first.implicitHeight, second.implicitHeight)

    onTextChanged: {
        const incoming = firstShown ? second : first
        const outgoing = firstShown ? first : second
        incoming.text = text
        firstShown = !firstShown
        if (duration <= 0) {
            incoming.opacity = 1
            outgoing.opacity = 0
            return
        }
        fadeIn.target = incoming
        fadeOut.target = outgoing
        fading.restart()
    }

    Text {
        id: first
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: root.color
    }

    Text {
        id: second
        textFormat: Text.PlainText
        font: root.font
        color: root.color
        opacity: 0
    }

    ParallelAnimation {
        id: fading

        NumberAnimation {
            id: fadeIn
            property: "opacity"
            to: 1
            duration: root.duration
        }
        NumberAnimation {
            id: fadeOut
            property: "opacity"
            to: 0
            duration: root.duration
        }
    }
}
