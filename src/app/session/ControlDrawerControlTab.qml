pragma ComponentBehavior: Bound
import QtQuick
import Quorvane.Design
import Quorvane.Session

// The drawer's control tab: the remote sound, the file browser and the clipboard as tiles, and
// the gestures at a glance.
Column {
    id: tab

    required property ControlDrawerModel model
    // Two columns of tiles in a landscape window, three otherwise.
    required property bool landscape

    signal openFiles()
    signal sendClipboard()

    DrawerColours { id: colours }

    readonly property int columns: landscape ? 2 : 3
    readonly property real tileWidth: (width - 8 * (columns - 1)) / columns

    spacing: 10

    DrawerLabel { text: "快捷功能" }

    Flow {
        width: tab.width
        spacing: 8

        DrawerTile {
            objectName: "audioTile"
            width: tab.tileWidth
            iconName: tab.model.audioMuted ? "volume-mute" : "volume-up"
            label: "桌面音频"
            active: !tab.model.audioMuted
            onTapped: tab.model.toggleAudio()
        }
        DrawerTile {
            objectName: "filesTile"
            width: tab.tileWidth
            iconName: "files"
            label: "文件传输"
            active: tab.model.activeTransfers > 0
            badge: tab.model.activeTransfers
            onTapped: tab.openFiles()
        }
        DrawerTile {
            objectName: "clipboardTile"
            width: tab.tileWidth
            iconName: "clipboard2"
            label: "发送剪贴板"
            onTapped: tab.sendClipboard()
        }
    }

    Rectangle {
        width: tab.width
        height: gestures.implicitHeight + 24
        radius: 14
        color: colours.card
        border.width: 1
        border.color: colours.chipBorder

        Column {
            id: gestures
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6
            Row {
                spacing: 6
                QvIcon { anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14; name: "hand-index-thumb"; color: colours.text }
                Text { text: "手势速查"; textFormat: Text.PlainText; font: AppTheme.textFont(12.5, 600); color: colours.text }
            }
            Repeater {
                model: ["• 单指：移动 / 轻点左键 / 双击按住拖拽", "• 双指：轻点右键 / 滑动滚轮 / 捏合缩放",
                    "• 三指：轻点中键 / 上滑任务视图 / 下滑桌面", "• 四指：轻点开关键盘栏"]
                Text {
                    required property string modelData
                    width: gestures.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppTheme.textFont(11.5, 400)
                    color: colours.secondary
                }
            }
        }
    }
}
