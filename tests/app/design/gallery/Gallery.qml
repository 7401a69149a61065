import QtQuick
import Quorvane.Design

// Every control of the design system on one page, over a striped backdrop for the glass.
Rectangle {
    id: page

    property string validWallpaper: ""
    property int errors: 0

    width: 1280
    height: 900
    color: AppTheme.colors.background

    function showPopups() {
        QvPopups.showQvSnackBar("设备代码已复制到剪贴板", false)
    }

    function openDialog() {
        QvPopups.showQvDialog(dialogBody, { maxWidth: 420 })
    }

    function openSheet() {
        QvPopups.showQvBottomSheet(sheetBody)
    }

    Component {
        id: dialogBody
        Column {
            property var dialog: null
            spacing: 12
            Text { text: "删除这台设备？"; textFormat: Text.PlainText; font: AppTheme.textFont(17, 600); color: AppTheme.colors.textPrimary }
            Text { width: 360; text: "删除后需要重新输入设备代码和密码才能连接。"; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: AppTheme.textFont(13, 400); color: AppTheme.colors.textSecondary }
            QvTextField { width: 380; hint: "输入备注名称"; text: "书房的电脑" }
        }
    }

    Component {
        id: sheetBody
        Column {
            property var sheet: null
            width: 540
            padding: 20
            spacing: 8
            Text { text: "服务器公告"; textFormat: Text.PlainText; font: AppTheme.textFont(16, 600); color: AppTheme.colors.textPrimary }
            Text { text: "今晚 23:00 至 23:30 进行线路维护。"; textFormat: Text.PlainText; font: AppTheme.textFont(13, 400); color: AppTheme.colors.textSecondary }
        }
    }

    Item {
        id: content
        anchors.fill: parent

        Row {
            x: 24
            y: 24
            spacing: 24

            // Surfaces and rows.
            Column {
                width: 380
                spacing: 14

                Text { text: "卡片与列表"; textFormat: Text.PlainText; font: QvTypography.micro(); color: AppTheme.colors.textLabel }
                QvCard {
                    objectName: "plainCard"
                    width: 380
                    padding: 16
                    Column {
                        spacing: 4
                        Text { text: "本机设备代码"; textFormat: Text.PlainText; font: QvTypography.caption(); color: AppTheme.colors.textSecondary }
                        Text { text: "123 456 789"; textFormat: Text.PlainText; font: AppTheme.monoStyle(22, 600); color: AppTheme.colors.textPrimary }
                    }
                }
                // Its content fills it to the corners, which the card's squircle cuts off.
                QvCard {
                    objectName: "filledCard"
                    width: 380
                    height: 40
                    Rectangle { width: 380; height: 40; color: "#ff00ff" }
                }
                QvCard {
                    width: 380
                    padding: 16
                    interactive: true
                    elevated: true
                    accessibleName: "打开设置"
                    Text { text: "可点击的卡片（有阴影）"; textFormat: Text.PlainText; font: AppTheme.textFont(14, 500); color: AppTheme.colors.textPrimary }
                }
                QvGroupedCard {
                    width: 380
                    rows: [
                        QvListTile { title: "开机自动启动被控"; subtitle: "登录后在后台共享这台电脑"; iconName: "display"; trailing: Component { QvSwitch { checked: true; accessibleName: "开机自动启动被控" } } },
                        QvListTile { title: "网络诊断"; subtitle: "检测 NAT 类型与中继连通性，结果会显示在这里并且可能换行"; iconName: "wifi"; chevron: true; interactive: true },
                        QvListTile { title: "外观"; iconName: "moon"; chevron: true; interactive: true }
                    ]
                }
                QvDivider { width: 380 }
                Row {
                    spacing: 12
                    QvPressable {
                        interactive: true
                        accessibleName: "按压"
                        Rectangle { width: 110; height: 36; radius: 10; color: AppTheme.colors.fill; Text { anchors.centerIn: parent; text: "按压反馈"; textFormat: Text.PlainText; font: AppTheme.textFont(13, 500); color: AppTheme.colors.textPrimary } }
                    }
                    TapScale {
                        interactive: true
                        pressedScale: 0.94
                        accessibleName: "缩放"
                        Rectangle { width: 110; height: 36; radius: 10; color: AppTheme.colors.primary; Text { anchors.centerIn: parent; text: "轻点缩放"; textFormat: Text.PlainText; font: AppTheme.textFont(13, 600); color: AppTheme.colors.onPrimary } }
                    }
                }
                Text { text: "设备壁纸"; textFormat: Text.PlainText; font: QvTypography.micro(); color: AppTheme.colors.textLabel }
                Row {
                    spacing: 10
                    DeviceWallpaperHero {
                        objectName: "wallpaperValid"
                        width: 120; height: 68; radius: 10; showStatus: true
                        device: ({ deviceId: "111222333", online: true, wallpaperB64: page.validWallpaper })
                    }
                    DeviceWallpaperHero {
                        objectName: "wallpaperBroken"
                        width: 120; height: 68; radius: 10; showStatus: true
                        device: ({ deviceId: "444555666", online: true, wallpaperB64: "bm90IGFuIGltYWdlIGF0IGFsbA==" })
                    }
                    DeviceWallpaperHero {
                        objectName: "wallpaperOffline"
                        width: 120; height: 68; radius: 10; showStatus: true; bottomLeftRadius: 0; bottomRightRadius: 0
                        device: ({ deviceId: "777888999", online: false, wallpaperB64: "" })
                    }
                }
            }

            // Form controls.
            Column {
                width: 380
                spacing: 14

                Text { text: "表单控件"; textFormat: Text.PlainText; font: QvTypography.micro(); color: AppTheme.colors.textLabel }
                Row {
                    spacing: 16
                    QvSwitch { checked: true; accessibleName: "开" }
                    QvSwitch { checked: false; accessibleName: "关" }
                    QvSwitch { checked: true; enabled: false; accessibleName: "禁用" }
                    QvCheckbox { checked: true; accessibleName: "已选" }
                    QvCheckbox { checked: false; accessibleName: "未选" }
                }
                QvTextField { width: 380; hint: "请输入 9 位设备代码"; inputMethodHints: Qt.ImhDigitsOnly }
                QvTextField { width: 380; text: "123456789"; mono: true; hint: "设备代码" }
                QvTextField { width: 380; text: "secret"; obscure: true; hint: "密码" }
                QvTextField {
                    width: 380; hint: "搜索设备"
                    prefix: Component { QvIcon { width: 16; height: 16; name: "gear"; color: AppTheme.colors.textSecondary } }
                }
                SlidingSegmentedControl { width: 380; labels: ["跟随系统", "浅色", "深色"]; selectedIndex: 1; padding: 3; segmentHeight: 34; radius: 11 }
                SlidingSegmentedControl { width: 380; labels: ["全部", "在线", "离线"]; selectedIndex: 0; padding: 3; segmentHeight: 40; radius: 10; placedOnSurface: true }
                SlidingSegmentedControl { width: 200; labels: ["适应", "1:1"]; selectedIndex: 1; padding: 2; segmentHeight: 26; radius: 999 }
                SlidingSegmentedControl { width: 380; labels: ["登录", "注册"]; icons: ["sun", "moon"]; selectedIndex: 0; padding: 4; segmentHeight: 48; radius: 14 }
                Row {
                    spacing: 14
                    QvPulseDot { active: true; size: 8 }
                    QvPulseDot { active: false; size: 8 }
                    QvBlurMorphIcon { name: "sun"; size: 18 }
                    QvErrorShake { trigger: 1; Text { text: "密码错误"; textFormat: Text.PlainText; font: AppTheme.textFont(12, 500); color: AppTheme.colors.error } }
                }
                QvAnimatedCollapse {
                    width: 380
                    open: true
                    Text { text: "展开的高级选项"; textFormat: Text.PlainText; font: AppTheme.textFont(13, 400); color: AppTheme.colors.textSecondary }
                }
            }

            // Glass over stripes.
            Item {
                width: 420
                height: 840

                Item {
                    id: stripes
                    objectName: "stripes"
                    anchors.fill: parent
                    clip: true
                    // A backdrop is opaque: the glass blurs all that lies behind it.
                    Rectangle { anchors.fill: parent; color: AppTheme.colors.background }
                    Repeater {
                        model: 42
                        Rectangle {
                            required property int index
                            x: index * 10
                            width: 5
                            height: 840
                            color: index % 3 === 0 ? "#E11D48" : index % 3 === 1 ? "#2563EB" : "#F59E0B"
                        }
                    }
                }

                Column {
                    x: 16
                    y: 16
                    spacing: 16

                    QvFloatingSurface {
                        objectName: "floatingGlass"
                        width: 388
                        height: 90
                        radius: 20
                        padding: 16
                        blur: 22
                        backdrop: stripes
                        Text { text: "浮动玻璃面板：背后的条纹被模糊"; textFormat: Text.PlainText; font: AppTheme.textFont(14, 500); color: AppTheme.colors.textPrimary }
                    }
                    Row {
                        spacing: 12
                        QvStreamGlassSurface {
                            objectName: "streamGlass"
                            width: 220; height: 44; radius: 999; blur: 16; backdrop: stripes
                            leftPadding: 16; topPadding: 12
                            Text { text: "会话玻璃 · 药丸"; textFormat: Text.PlainText; font: AppTheme.textFont(13, 500); color: "white" }
                        }
                        QvStreamGlassSurface { width: 44; height: 44; circle: true; blur: 14; backdrop: stripes }
                        QvStreamGlassSurface { width: 90; height: 44; radius: 16; leftRounded: true; blur: 18; backdrop: stripes }
                    }
                    QvSessionCapsule { mode: QvSessionCapsuleMode.Idle; online: true; tappable: true; backdrop: stripes; heroTag: "111222333" }
                    QvSessionCapsule { mode: QvSessionCapsuleMode.Idle; online: false; backdrop: stripes }
                    QvSessionCapsule { mode: QvSessionCapsuleMode.Connecting; title: "书房的电脑"; status: "" }
                    QvSessionCapsule {
                        mode: QvSessionCapsuleMode.LiveCompact; connected: true; backdrop: stripes
                        metrics: "P2P · 12 ms · 60 fps"; rttHistory: [12, 14, 11, 18, 13, 12, 15]
                    }
                    QvSessionCapsule {
                        mode: QvSessionCapsuleMode.LiveCompact; connected: true; isRelay: true; backdrop: stripes
                        metrics: "中继 · 48 ms · 30 fps"; rttHistory: [40, 52, 47, 49]
                    }
                    QvSessionCapsule {
                        mode: QvSessionCapsuleMode.Error; title: "书房的电脑"; status: "主机无响应，请确认被控端已启动"
                        canRetry: true; canBack: true
                    }
                    QvLatencySparkline { values: [20, 21, 22]; color: "white" }
                }
            }
        }
    }

    QvOverlayHost {
        anchors.fill: parent
        backdrop: content
    }
}
