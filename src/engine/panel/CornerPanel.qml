import QtQuick

// The corner cards. The panel object places them and supplies the colours; this file only draws them
// and passes clicks and the pointer back. Each card and button carries all that it needs.
Item {
    id: root

    required property var panel

    HoverHandler {
        onHoveredChanged: root.panel.hover(hovered)
    }

    Repeater {
        model: root.panel.cards

        delegate: Rectangle {
            id: card

            required property var modelData

            x: modelData.frame.x
            y: modelData.frame.y
            width: modelData.frame.width
            height: modelData.frame.height
            radius: modelData.radius
            clip: true
            color: card.modelData.colors.backdrop
            border.width: 1
            border.color: card.modelData.colors.border

            Rectangle {
                x: card.modelData.accentBar.x
                y: card.modelData.accentBar.y
                width: card.modelData.accentBar.width
                height: card.modelData.accentBar.height
                radius: 1.5
                color: card.modelData.accent
            }

            Text {
                x: card.modelData.titleFrame.x
                y: card.modelData.titleFrame.y
                width: card.modelData.titleFrame.width
                height: card.modelData.titleFrame.height
                visible: !card.modelData.collapsed
                text: card.modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: card.modelData.colors.label
                font.family: "Noto Sans CJK SC"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }

            MouseArea {
                x: card.modelData.titleFrame.x
                y: card.modelData.titleFrame.y
                width: card.modelData.titleFrame.width
                height: card.modelData.titleFrame.height
                visible: card.modelData.collapsed
                onClicked: card.modelData.panel.click(card.modelData.id, "__toggle_collapse__")

                Text {
                    anchors.fill: parent
                    text: card.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    color: card.modelData.colors.label
                    font.family: "Noto Sans CJK SC"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }

            Text {
                readonly property rect frame: card.modelData.subtitleFrame ?? Qt.rect(0, 0, 0, 0)

                x: frame.x
                y: frame.y
                width: frame.width
                height: frame.height
                visible: !card.modelData.collapsed && card.modelData.subtitleFrame !== undefined
                text: card.modelData.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: card.modelData.colors.secondary
                font.family: "Noto Sans CJK SC"
                font.pixelSize: 12
            }

            Rectangle {
                readonly property rect frame: card.modelData.progressFrame ?? Qt.rect(0, 0, 0, 0)

                x: frame.x
                y: frame.y
                width: frame.width
                height: frame.height
                radius: height / 2
                visible: !card.modelData.collapsed && card.modelData.progressFrame !== undefined
                color: card.modelData.colors.track

                Rectangle {
                    width: parent.width * card.modelData.progress
                    height: parent.height
                    radius: parent.radius
                    color: card.modelData.colors.accent
                }
            }

            Repeater {
                model: card.modelData.collapsed ? [] : card.modelData.buttons

                delegate: Rectangle {
                    id: button

                    required property var modelData

                    x: modelData.frame.x
                    y: modelData.frame.y
                    width: modelData.frame.width
                    height: modelData.frame.height
                    radius: 6
                    color: modelData.fill ?? button.modelData.colors.buttonFill

                    Text {
                        anchors.fill: parent
                        text: button.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: button.modelData.fill === undefined ? button.modelData.colors.label : "white"
                        font.family: "Noto Sans CJK SC"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: button.modelData.panel.click(button.modelData.cardId, button.modelData.actionId)
                    }
                }
            }

            MouseArea {
                x: card.modelData.closeButton.x
                y: card.modelData.closeButton.y
                width: card.modelData.closeButton.width
                height: card.modelData.closeButton.height
                onClicked: card.modelData.panel.click(card.modelData.id, "__close__")

                Text {
                    anchors.centerIn: parent
                    text: "×"
                    color: card.modelData.colors.secondary
                    font.family: "Noto Sans CJK SC"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }
        }
    }
}
