pragma ComponentBehavior: Bound
import QtQuick
import Quorvane.Design
import Quorvane.Session

// The drawer's display tab: the remote display's scale, the screen-off mode and, on the virtual
// display, its size (chips, typed fields and the apply button).
Column {
    id: tab

    required property ControlDrawerModel model
    // The window in physical pixels.
    required property size localSize
    required property string typedWidth
    required property string typedHeight

    signal widthEdited(string text)
    signal heightEdited(string text)

    DrawerColours { id: colours }

    readonly property string localLabel: localSize.width + "×" + localSize.height

    spacing: 10

    Item {
        width: tab.width
        height: scaleLabel.implicitHeight
        DrawerLabel { id: scaleLabel; text: "Windows 界面缩放" }
        Text {
            objectName: "scaleCaption"
            anchors.right: parent.right
            text: tab.model.displayScaleCaption
            textFormat: Text.PlainText
            font: AppTheme.textFont(11.5, 600)
            color: colours.accent
        }
    }
    Flow {
        width: tab.width
        spacing: 6
        Repeater {
            model: tab.model.displayScales
            DrawerChip {
                required property var modelData
                objectName: "scale" + modelData.value
                label: modelData.label
                selected: tab.model.displayScale === modelData.value
                onTapped: tab.model.chooseDisplayScale(modelData.value)
            }
        }
    }

    DrawerLabel { text: "防窥与虚拟超级屏" }
    Flow {
        width: tab.width
        spacing: 6
        Repeater {
            model: tab.model.screenOffLabels
            DrawerChip {
                required property string modelData
                required property int index
                objectName: "screenOff" + index
                label: modelData
                selected: tab.model.screenOff === index
                onTapped: tab.model.chooseScreenOff(index)
            }
        }
    }

    DrawerLabel { text: tab.model.virtualDisplayActive ? "超级屏分辨率" : "当前输出分辨率" }

    Item {
        id: sizeSection
        width: tab.width
        height: tab.model.virtualDisplayActive ? virtualSizes.implicitHeight : physical.implicitHeight
        clip: true

        Behavior on height {
            NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 200; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve }
        }

        Column {
            id: virtualSizes
            visible: tab.model.virtualDisplayActive
            width: parent.width
            spacing: 10

            Rectangle {
                visible: tab.model.targetActualLine !== ""
                width: parent.width
                height: targetColumn.implicitHeight + 20
                radius: 12
                color: colours.card
                border.width: 1
                border.color: colours.chipBorder
                Column {
                    id: targetColumn
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 4
                    Text {
                        objectName: "targetActual"
                        width: parent.width
                        text: tab.model.targetActualLine
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppTheme.monoStyle(11.5, 600)
                        color: colours.text
                    }
                    Text {
                        visible: tab.model.downscaleNote
                        width: parent.width
                        text: "公网弱网动态降分保护中，链路稳定后自动恢复目标分辨率"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppTheme.textFont(10.5, 400)
                        color: colours.relayText
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: 6
                DrawerChip {
                    objectName: "sizeLocal"
                    label: "本机 " + tab.localLabel
                    selected: tab.model.width === tab.localSize.width && tab.model.height === tab.localSize.height
                    onTapped: tab.model.chooseLocalSize(tab.localSize.width, tab.localSize.height)
                }
                Repeater {
                    model: tab.model.fixedSizes
                    DrawerChip {
                        required property var modelData
                        objectName: "size" + modelData.label
                        label: modelData.label
                        selected: tab.model.width === modelData.width && tab.model.height === modelData.height
                        onTapped: tab.model.chooseSize(modelData.width, modelData.height)
                    }
                }
            }

            Row {
                spacing: 8
                readonly property real fieldWidth: (tab.width - 8 * 3 - times.implicitWidth - apply.width) / 2

                DrawerSizeField {
                    objectName: "widthField"
                    width: parent.fieldWidth
                    hint: "宽"
                    text: tab.typedWidth
                    onEdited: text => tab.widthEdited(text)
                }
                Text {
                    id: times
                    anchors.verticalCenter: parent.verticalCenter
                    text: "×"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(13, 500)
                    color: colours.secondary
                }
                DrawerSizeField {
                    objectName: "heightField"
                    width: parent.fieldWidth
                    hint: "高"
                    text: tab.typedHeight
                    onEdited: text => tab.heightEdited(text)
                }
                TapScale {
                    id: apply
                    objectName: "applySize"
                    width: applyText.implicitWidth + 28
                    height: 36
                    interactive: true
                    pressedScale: 0.96
                    accessibleName: applyText.text
                    onTapped: tab.model.applyTypedSize(tab.typedWidth, tab.typedHeight)
                    Rectangle { anchors.fill: parent; radius: 10; color: colours.text }
                    Text { id: applyText; anchors.centerIn: parent; text: "应用"; textFormat: Text.PlainText; font: AppTheme.textFont(12.5, 600); color: colours.onSelected }
                }
            }
        }

        Rectangle {
            id: physical
            visible: !tab.model.virtualDisplayActive
            width: parent.width
            implicitHeight: physicalColumn.implicitHeight + 24
            height: implicitHeight
            radius: 12
            color: colours.card
            border.width: 1
            border.color: colours.chipBorder

            Column {
                id: physicalColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                Row {
                    spacing: 8
                    QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 15; height: 15; name: "display"; color: colours.secondary }
                    Text {
                        objectName: "physicalLine"
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.model.connected ? "物理屏原生 · " + tab.model.videoWidth + "×" + tab.model.videoHeight : "物理屏原生比例"
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(12, 600)
                        color: colours.text
                    }
                }
                TapScale {
                    objectName: "enableVirtualDisplay"
                    visible: !tab.model.connected || tab.model.vddInstalled
                    width: Math.min(parent.width, enableText.implicitWidth + 24)
                    height: 32
                    interactive: true
                    pressedScale: 0.96
                    accessibleName: enableText.text
                    onTapped: tab.model.enableVirtualDisplay(tab.localSize.width, tab.localSize.height)
                    Rectangle { anchors.fill: parent; radius: 10; color: colours.chipFill; border.width: 1; border.color: colours.chipBorder }
                    Text {
                        id: enableText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 16)
                        elide: Text.ElideRight
                        text: "开启超级屏匹配 " + tab.localLabel
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(11.5, 600)
                        color: colours.accent
                    }
                }
            }
        }
    }
}
