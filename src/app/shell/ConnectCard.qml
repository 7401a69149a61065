import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Controlling another computer: its device code and password, a quality preset and the start
// button. Return in the fields does not connect.
QvCard {
    id: root

    // The tab's: the quality sheet goes with the tab.
    required property TabDialogs dialogs

    required property RemoteTabViewModel vm
    // The pre-session quality sheet; by default the app's own.
    property url qualitySheetSource: "qrc:/qt/qml/Quorvane/Session/QualitySheet.qml"

    padding: 20
    implicitHeight: Math.max(382, body.implicitHeight + 40)

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, 500)
        color: AppTheme.colors.textSecondary
    }

    component SpecTile: TapScale {
        id: tile
        property string title: ""
        property string value: ""
        property bool selected: false
        height: 56
        interactive: true
        pressedScale: 0.96
        accessibleName: title
        QvSquircle {
            width: tile.width
            height: tile.height
            radius: 11
            color: tile.selected ? AppTheme.colors.fillAccent : AppTheme.colors.fill
            borderColor: tile.selected ? AppTheme.colors.borderAccent : AppTheme.colors.border
            borderWidth: AppTheme.hairline
        }
        Column {
            anchors.centerIn: parent
            spacing: 3
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: tile.title; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 500); color: AppTheme.colors.textSecondary }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.value
                textFormat: Text.PlainText
                font: AppTheme.monoStyle(13, 700)
                color: tile.selected ? AppTheme.colors.secondary : AppTheme.colors.textPrimary
            }
        }
    }

    Column {
        id: body
        width: root.width - 40
        spacing: 10

        Column {
            spacing: 4
            Text { text: "智能选路（自动识别局域网 / P2P）"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 600); color: AppTheme.colors.textSecondary }
            Text { text: "控制其他电脑"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 700); color: AppTheme.colors.textPrimary }
        }
        Item { width: 1; height: 2 }
        FieldLabel { text: "目标设备代码 (9 位)" }
        QvTextField {
            id: codeField
            objectName: "codeField"
            width: parent.width
            mono: true
            hint: "例如 619 204 881"
            Component.onCompleted: text = root.vm.initialCode
        }
        FieldLabel { text: "访问密码（同账号设备可留空）" }
        QvTextField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            mono: true
            obscure: true
            hint: "输入对端 6 位连接密码"
            Component.onCompleted: text = root.vm.initialPassword
        }
        Item {
            width: parent.width
            height: 20
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "画质预设" }
            Text {
                objectName: "advanced"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "高级参数 ›"
                textFormat: Text.PlainText
                font: AppTheme.textFont(12, 600)
                color: AppTheme.colors.textPrimary
                TapHandler { onTapped: root.openQualitySheet() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
        Row {
            spacing: 8
            SpecTile { objectName: "preset0"; width: (body.width - 16) / 3; title: "流畅办公"; value: "1080p·60"; selected: root.vm.presetIndex === 0; onTapped: root.vm.choosePreset(0) }
            SpecTile { objectName: "preset1"; width: (body.width - 16) / 3; title: "高刷电竞"; value: "2K·120"; selected: root.vm.presetIndex === 1; onTapped: root.vm.choosePreset(1) }
            SpecTile { objectName: "preset2"; width: (body.width - 16) / 3; title: "旗舰原画"; value: "4K·HDR"; selected: root.vm.presetIndex === 2; onTapped: root.vm.choosePreset(2) }
        }
        Item { width: 1; height: 4 }
        TapScale {
            objectName: "startConnect"
            width: parent.width
            height: 44
            interactive: true
            pressedScale: 0.98
            accessibleName: root.vm.startLabel
            onTapped: root.vm.submitConnect(codeField.text, passwordField.text)
            QvShadow { anchors.fill: startFill; anchors.margins: -extent; radius: 12; shadows: [{ color: AppTheme.withAlpha(AppTheme.colors.primary, 0.22), x: 0, y: 4, blur: 14 }] }
            QvSquircle { id: startFill; width: parent.width; height: 44; radius: 12; color: AppTheme.colors.primary }
            Row {
                anchors.centerIn: parent
                spacing: 8
                Text { anchors.verticalCenter: parent.verticalCenter; text: root.vm.startLabel; textFormat: Text.PlainText; font: AppTheme.textFont(14, 700); color: AppTheme.colors.onPrimary }
                QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14; name: "lightning-charge"; color: AppTheme.colors.onPrimary }
            }
        }
    }

    // The quality sheet's own frame: 20 corners, a strong top edge and handle, and a width cap
    // on tablet-sized windows only.
    function openQualitySheet() {
        return root.dialogs.track(QvPopups.showQvBottomSheet(qualitySheet, {
            radius: 20,
            edgeColor: AppTheme.colors.borderStrong,
            maxWidth: 540,
            capOnTabletOnly: true
        }))
    }

    // The sheet starts from the stored configuration, and each choice is stored at once.
    Component {
        id: qualitySheet
        Loader {
            id: sheetLoader
            property var sheet: null
            // The sheet's frame loads this elsewhere, so the card is reached through its context.
            Component.onCompleted: setSource(root.qualitySheetSource, { // qmllint disable unqualified
                initial: root.vm.streamConfigMap(), // qmllint disable unqualified
                report: config => root.vm.storeStreamConfig(config), // qmllint disable unqualified
                dismiss: () => { if (sheetLoader.sheet) sheetLoader.sheet.close(undefined) }
            })
        }
    }
}
