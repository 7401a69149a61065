pragma ComponentBehavior: Bound
import QtQuick
import Quorvane.Design
import Quorvane.Session

// The drawer's quality tab: presets, bitrate step, frame rate, codec, HDR and 4:4:4.
Column {
    id: tab

    required property ControlDrawerModel model

    DrawerColours { id: colours }

    spacing: 10

    // Only on a relay that is not on the local network.
    Rectangle {
        objectName: "relayCard"
        visible: tab.model.relayCard
        width: tab.width
        height: relayColumn.implicitHeight + 24
        radius: 14
        color: "#16F59E0B"
        border.width: AppTheme.hairline
        border.color: "#55F59E0B"

        Column {
            id: relayColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6
            Row {
                spacing: 6
                QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14; name: "exclamation-triangle"; color: colours.relay }
                Text { text: "当前走中继通道（带宽受限）"; textFormat: Text.PlainText; font: AppTheme.textFont(12, 600); color: colours.relayText }
            }
            Text {
                width: parent.width
                text: "已自动均衡分辨率与帧率保障文字清晰度；建议切换至 60Hz，或在两端开启 IPv6 实现 P2P 直连。"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppTheme.textFont(11, 400)
                color: colours.secondary
            }
            TapScale {
                objectName: "switchTo60"
                visible: tab.model.offer60Hz
                width: to60.implicitWidth + 20
                height: 26
                interactive: true
                pressedScale: 0.96
                accessibleName: to60.text
                onTapped: tab.model.chooseFps(60)
                Rectangle { anchors.fill: parent; radius: 8; color: "#2AF59E0B"; border.width: 1; border.color: "#66F59E0B" }
                Text { id: to60; anchors.centerIn: parent; text: "切换至 60Hz"; textFormat: Text.PlainText; font: AppTheme.textFont(11, 600); color: colours.relayText }
            }
        }
    }

    DrawerLabel { text: "场景预设" }
    Row {
        spacing: 6
        Repeater {
            model: tab.model.presetLabels
            DrawerChip {
                required property string modelData
                required property int index
                objectName: "preset" + index
                grid: true
                width: (tab.width - 12) / 3
                label: modelData
                selected: tab.model.presetsSelected[index] === true
                onTapped: tab.model.choosePreset(index)
            }
        }
    }

    Item {
        width: tab.width
        height: stepLabel.implicitHeight
        DrawerLabel { id: stepLabel; text: "码率档位" }
        Text {
            objectName: "stepCaption"
            anchors.right: parent.right
            text: tab.model.stepCaption
            textFormat: Text.PlainText
            font: AppTheme.monoStyle(11.5, 600)
            color: colours.accent
        }
    }
    Row {
        spacing: 6
        Repeater {
            model: tab.model.stepTitles
            DrawerChip {
                required property string modelData
                required property int index
                objectName: "step" + index
                grid: true
                width: (tab.width - 18) / 4
                label: modelData
                selected: tab.model.step === index
                onTapped: tab.model.chooseStep(index)
            }
        }
    }

    DrawerLabel { text: "目标刷新率" }
    Row {
        spacing: 6
        Repeater {
            model: tab.model.frameRates
            DrawerChip {
                required property int modelData
                objectName: "fps" + modelData
                grid: true
                width: (tab.width - 18) / 4
                label: modelData + "Hz"
                selected: tab.model.fps === modelData
                onTapped: tab.model.chooseFps(modelData)
            }
        }
    }

    DrawerLabel { text: "编码格式" }
    Flow {
        width: tab.width
        spacing: 6
        Repeater {
            model: tab.model.codecLabels
            DrawerChip {
                required property string modelData
                required property int index
                objectName: "codec" + index
                label: modelData
                selected: tab.model.codec === index
                onTapped: tab.model.chooseCodec(index)
            }
        }
    }

    DrawerLabel { text: "HDR 色彩" }
    Flow {
        width: tab.width
        spacing: 6
        Repeater {
            model: tab.model.hdrLabels
            DrawerChip {
                required property string modelData
                required property int index
                objectName: "hdr" + index
                label: modelData
                selected: tab.model.hdrMode === index
                onTapped: tab.model.chooseHdrMode(index)
            }
        }
    }

    Item {
        width: tab.width
        height: 34
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 15; height: 15; name: "palette2"; color: tab.model.chroma444Supported ? colours.text : colours.secondary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "色彩无损 4:4:4（办公推荐）"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12.5, 600)
                color: tab.model.chroma444Supported ? colours.text : colours.secondary
            }
        }
        QvSwitch {
            objectName: "chroma444Switch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: tab.model.chroma444On
            enabled: tab.model.chroma444Supported
            interactive: tab.model.chroma444Supported
            accessibleName: "色彩无损 4:4:4"
            onRequested: wanted => tab.model.requestChroma444(wanted)
        }
    }
    Text {
        objectName: "chroma444Note"
        width: tab.width
        text: tab.model.chroma444Note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppTheme.textFont(11, 400)
        color: colours.secondary
    }
}
