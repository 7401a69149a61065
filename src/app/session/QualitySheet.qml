pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quorvane.Design
import Quorvane.Session

// The pre-session quality sheet: the stored configuration's presets, screen-off mode, virtual
// display size, frame rate, bitrate step, codec, HDR and 4:4:4, in the app's theme. It starts from
// `initial` and hands every choice to `report`; "完成" also commits a typed virtual-display size.
// It talks to no host. Open it in a bottom sheet, which sets `sheet` (or give `dismiss`).
Item {
    id: root

    property var initial: ({})
    // Called with each chosen configuration, as a map.
    property var report: null
    // Closes the sheet; by default its frame's close.
    property var dismiss: null
    property var sheet: null
    property string typedWidth: ""
    property string typedHeight: ""
    readonly property QualitySheetModel model: sheetModel
    readonly property real windowWidth: Window.window ? Window.window.width : 900
    readonly property real windowHeight: Window.window ? Window.window.height : 620
    readonly property var localSize: sheetModel.localSize(windowWidth, windowHeight, Screen.devicePixelRatio)
    readonly property string localLabel: localSize.width + "×" + localSize.height
    readonly property bool virtualDisplay: sheetModel.screenOff === 3

    implicitHeight: Math.min(header.height + 1 + sections.implicitHeight + 40, 0.86 * windowHeight - 20)

    function finish() {
        sheetModel.commitTypedSize(typedWidth, typedHeight)
        if (root.dismiss)
            root.dismiss.call(root)
        else if (root.sheet)
            root.sheet.close(undefined)
    }

    function resetSizeFields() {
        typedWidth = String(sheetModel.width)
        typedHeight = String(sheetModel.height)
    }

    QualitySheetModel {
        id: sheetModel
        initial: root.initial
        onSizeFieldsReset: root.resetSizeFields()
        onConfigChosen: config => { if (root.report) root.report.call(root, config) }
        onToast: text => QvPopups.showQvSnackBar(text, false)
    }

    Component.onCompleted: resetSizeFields()

    component SectionTitle: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppTheme.textFont(12, 500)
        color: AppTheme.colors.textSecondary
    }

    Item {
        id: header
        width: root.width
        height: 44

        Text {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "画质、帧率与息屏配置"
            textFormat: Text.PlainText
            font: AppTheme.textFont(16, 600)
            color: AppTheme.colors.textPrimary
        }
        TapScale {
            objectName: "sheetDone"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: done.implicitWidth + 20
            height: 32
            interactive: true
            accessibleName: done.text
            onTapped: root.finish()
            Text { id: done; anchors.centerIn: parent; text: "完成"; textFormat: Text.PlainText; font: AppTheme.textFont(14, 600); color: AppTheme.colors.primary }
        }
    }
    QvDivider {
        id: rule
        anchors.top: header.bottom
        width: root.width
    }

    Flickable {
        id: scroller
        objectName: "sheetScroller"
        anchors.top: rule.bottom
        anchors.bottom: parent.bottom
        width: root.width
        contentWidth: width
        contentHeight: sections.implicitHeight + 36
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: sections
            x: 20
            y: 16
            width: scroller.width - 40
            spacing: 10

            SectionTitle { text: "场景预设" }
            Row {
                spacing: 8
                Repeater {
                    model: sheetModel.sheetPresetLabels
                    SheetChoice {
                        required property string modelData
                        required property int index
                        objectName: "sheetPreset" + index
                        wide: true
                        width: (sections.width - 16) / 3
                        label: modelData
                        selected: sheetModel.presetsSelected[index] === true
                        onTapped: sheetModel.choosePreset(index)
                    }
                }
            }

            SectionTitle { width: sections.width; text: "被控端显示与防窥（开启「虚拟超级屏」解锁分辨率切换）" }
            Flow {
                width: sections.width
                spacing: 8
                Repeater {
                    model: sheetModel.screenOffLabels
                    SheetChoice {
                        required property string modelData
                        required property int index
                        objectName: "sheetScreenOff" + index
                        label: modelData
                        selected: sheetModel.screenOff === index
                        onTapped: sheetModel.chooseScreenOff(index)
                    }
                }
            }

            SectionTitle {
                width: sections.width
                text: root.virtualDisplay ? "虚拟超级屏目标分辨率（连接时自动切换 Windows 虚拟屏）" : "画面分辨率（仅虚拟超级屏支持切换）"
            }
            Column {
                visible: root.virtualDisplay
                width: sections.width
                spacing: 10
                Flow {
                    width: parent.width
                    spacing: 8
                    SheetChoice {
                        objectName: "sheetSizeLocal"
                        label: "匹配本机 " + root.localSize.width + "x" + root.localSize.height
                        selected: sheetModel.width === root.localSize.width && sheetModel.height === root.localSize.height
                        onTapped: sheetModel.chooseSize(root.localSize.width, root.localSize.height)
                    }
                    Repeater {
                        model: sheetModel.fixedSizes
                        SheetChoice {
                            required property var modelData
                            objectName: "sheetSize" + modelData.label
                            label: modelData.label
                            selected: sheetModel.width === modelData.width && sheetModel.height === modelData.height
                            onTapped: sheetModel.chooseSize(modelData.width, modelData.height)
                        }
                    }
                }
                Row {
                    spacing: 8
                    SheetSizeField {
                        objectName: "sheetWidthField"
                        width: (sections.width - 16 - times.implicitWidth) / 2
                        label: "宽 (px)"
                        text: root.typedWidth
                        onEdited: text => root.typedWidth = text
                    }
                    Text { id: times; anchors.verticalCenter: parent.verticalCenter; text: "×"; textFormat: Text.PlainText; font: AppTheme.textFont(14, 500); color: AppTheme.colors.textSecondary }
                    SheetSizeField {
                        objectName: "sheetHeightField"
                        width: (sections.width - 16 - times.implicitWidth) / 2
                        label: "高 (px)"
                        text: root.typedHeight
                        onEdited: text => root.typedHeight = text
                    }
                }
            }
            Column {
                visible: !root.virtualDisplay
                width: sections.width
                spacing: 10
                Rectangle {
                    width: parent.width
                    height: physicalLine.implicitHeight + 24
                    radius: 12
                    color: AppTheme.colors.fill
                    border.width: 1
                    border.color: AppTheme.colors.hairline
                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 15; height: 15; name: "display"; color: AppTheme.colors.textSecondary }
                        Text {
                            id: physicalLine
                            width: sections.width - 24 - 23
                            text: "物理屏原生输出：跟随被控端物理显示器原生分辨率"
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppTheme.textFont(12, 500)
                            color: AppTheme.colors.textPrimary
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: "参考超级屏逻辑：物理屏不强行拉伸手机比例。开启上方「虚拟超级屏」后，可无缝切换本机原生比例 (" + root.localLabel + ") 与任意分辨率。"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppTheme.textFont(11, 400)
                    color: AppTheme.colors.textSecondary
                }
                TapScale {
                    objectName: "sheetEnableVirtualDisplay"
                    width: Math.min(parent.width, enableRow.implicitWidth + 24)
                    height: 34
                    interactive: true
                    accessibleName: enableText.text
                    onTapped: sheetModel.enableVirtualDisplay(root.localSize.width, root.localSize.height)
                    Rectangle { anchors.fill: parent; radius: 10; color: AppTheme.colors.fill; border.width: 1; border.color: AppTheme.colors.hairline }
                    Row {
                        id: enableRow
                        anchors.centerIn: parent
                        spacing: 6
                        QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 13; height: 13; name: "display"; color: AppTheme.colors.textPrimary }
                        Text { id: enableText; anchors.verticalCenter: parent.verticalCenter; text: "一键开启虚拟超级屏并匹配 " + root.localLabel; textFormat: Text.PlainText; font: AppTheme.textFont(12, 500); color: AppTheme.colors.textPrimary }
                    }
                }
            }

            SectionTitle { text: "目标刷新率" }
            Row {
                spacing: 8
                Repeater {
                    model: sheetModel.frameRates
                    SheetChoice {
                        required property int modelData
                        objectName: "sheetFps" + modelData
                        wide: true
                        width: (sections.width - 24) / 4
                        label: modelData + "Hz"
                        selected: sheetModel.fps === modelData
                        onTapped: sheetModel.chooseFps(modelData)
                    }
                }
            }

            Item {
                width: sections.width
                height: stepTitle.implicitHeight
                SectionTitle { id: stepTitle; text: "画质与码率档位" }
                Text {
                    objectName: "sheetStepLine"
                    anchors.right: parent.right
                    text: sheetModel.stepTitle + " · " + sheetModel.stepCaption
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(12, 600)
                    color: AppTheme.colors.textPrimary
                }
            }
            Row {
                spacing: 8
                Repeater {
                    model: sheetModel.stepTitles
                    SheetChoice {
                        required property string modelData
                        required property int index
                        objectName: "sheetStep" + index
                        wide: true
                        width: (sections.width - 24) / 4
                        label: modelData
                        selected: sheetModel.step === index
                        onTapped: sheetModel.chooseStep(index)
                    }
                }
            }

            SectionTitle { text: "视频编码格式" }
            Flow {
                width: sections.width
                spacing: 8
                Repeater {
                    model: sheetModel.codecFullLabels
                    SheetChoice {
                        required property string modelData
                        required property int index
                        objectName: "sheetCodec" + index
                        label: modelData
                        selected: sheetModel.codec === index
                        onTapped: sheetModel.chooseCodec(index)
                    }
                }
            }

            SectionTitle { text: "HDR 色彩与高动态范围" }
            Flow {
                width: sections.width
                spacing: 8
                Repeater {
                    model: sheetModel.hdrLabels
                    SheetChoice {
                        required property string modelData
                        required property int index
                        objectName: "sheetHdr" + index
                        label: modelData
                        selected: sheetModel.hdrMode === index
                        onTapped: sheetModel.chooseHdrMode(index)
                    }
                }
            }
            Text {
                objectName: "sheetHdrDescription"
                width: sections.width
                text: sheetModel.hdrDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppTheme.textFont(11, 400)
                color: AppTheme.colors.textSecondary
            }

            // A list row with the switch at its end.
            Item {
                objectName: "sheetChroma444"
                readonly property string subtitle: sheetModel.chroma444Subtitle
                width: sections.width
                height: Math.max(QvPlatformMetrics.listRowMinHeight, rowText.implicitHeight + 18)
                Column {
                    id: rowText
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - chromaSwitch.width - 12
                    spacing: 2
                    Text {
                        width: parent.width
                        text: "色彩无损 4:4:4（办公推荐）"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppTheme.textFont(13.5, 500)
                        color: AppTheme.colors.textPrimary
                    }
                    Text {
                        width: parent.width
                        text: sheetModel.chroma444Subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppTheme.textFont(11.5, 400)
                        color: AppTheme.colors.textSecondary
                    }
                }
                QvSwitch {
                    id: chromaSwitch
                    objectName: "sheetChroma444Switch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: sheetModel.chroma444On
                    enabled: sheetModel.chroma444Supported
                    interactive: sheetModel.chroma444Supported
                    accessibleName: "色彩无损 4:4:4"
                    onRequested: wanted => sheetModel.requestChroma444(wanted)
                }
            }
        }
    }
}
