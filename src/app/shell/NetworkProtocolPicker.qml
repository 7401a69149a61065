import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A drop-down of the two tunnel protocols. Reports the chosen value through `requested`.
Item {
    id: root

    property string value: "tcp"
    readonly property var choices: [
        { value: "tcp", label: "TCP（SSH / RDP / Web / NAS）" },
        { value: "udp", label: "UDP（游戏服 / DNS）" }
    ]
    property bool open: false

    signal requested(string value)

    implicitHeight: 40
    z: open ? 20 : 0

    function labelOf(value) {
        for (const choice of choices) {
            if (choice.value === value)
                return choice.label
        }
        return choices[0].label
    }

    QvPressable {
        objectName: "protocolPicker"
        width: root.width
        height: root.height
        interactive: true
        accessibleName: root.labelOf(root.value)
        pressScale: 0.99
        onTapped: root.open = !root.open
        QvSquircle {
            anchors.fill: parent
            radius: 10
            color: AppTheme.colors.fill
            borderColor: root.open ? AppTheme.colors.primary : AppTheme.colors.border
            borderWidth: AppTheme.hairline
        }
        Text {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44
            elide: Text.ElideRight
            text: root.labelOf(root.value)
            textFormat: Text.PlainText
            font: AppTheme.textFont(13, 500)
            color: AppTheme.colors.textPrimary
        }
        QvIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "chevron-down"
            rotation: root.open ? 180 : 0
            color: AppTheme.colors.textSecondary
        }
    }

    // The list, over what lies below while open.
    Item {
        visible: root.open
        y: root.height + 4
        width: root.width
        height: list.implicitHeight + 8
        QvShadow {
            anchors.fill: parent
            anchors.margins: -extent
            radius: 10
            shadows: [{ color: AppTheme.dark ? "#40000000" : "#1A000000", x: 0, y: 6, blur: 18 }]
        }
        QvSquircle {
            anchors.fill: parent
            radius: 10
            color: AppTheme.colors.surface
            borderColor: AppTheme.colors.border
            borderWidth: AppTheme.hairline
        }
        Column {
            id: list
            x: 4
            y: 4
            width: parent.width - 8
            Repeater {
                model: root.choices
                QvPressable {
                    id: option
                    required property var modelData
                    objectName: "protocolOption_" + modelData.value
                    width: list.width
                    height: 36
                    interactive: true
                    accessibleName: modelData.label
                    pressScale: 1
                    onTapped: {
                        root.open = false
                        root.requested(option.modelData.value)
                    }
                    HoverHandler { id: optionHover }
                    QvSquircle {
                        anchors.fill: parent
                        radius: 8
                        color: optionHover.hovered || option.modelData.value === root.value ? AppTheme.colors.selection : "transparent"
                    }
                    Text {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20
                        elide: Text.ElideRight
                        text: option.modelData.label
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(13, option.modelData.value === root.value ? 600 : 500)
                        color: AppTheme.colors.textPrimary
                    }
                }
            }
        }
    }
}
