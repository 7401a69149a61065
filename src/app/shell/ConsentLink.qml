import QtQuick
import Quorvane.Design

// A document title inside the consent sentence: underlined, opened by a click, or by Space or
// Return once Tab has reached it.
Text {
    id: root

    signal activated()

    textFormat: Text.PlainText
    font: AppTheme.textFont(12.5, 600)
    color: AppTheme.colors.textPrimary
    lineHeight: 1.5
    activeFocusOnTab: true
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: root.activated()

    Rectangle { y: root.baselineOffset + 3; width: root.contentWidth - 8; x: 4; height: 1; color: root.color }
    // Takes the press, so that the consent row under it does not toggle the box as well.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
    QvFocusRing {
        objectName: "qvFocusRing"
        gap: 0
        targetRadius: 5
    }
}
