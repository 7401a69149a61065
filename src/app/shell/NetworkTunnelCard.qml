import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The Network tab's port tunnel rules: one row per rule with its switch and delete button. The rules
// carry no traffic, which the card's caption says.
QvCard {
    id: root

    property NetworkTabViewModel model: null

    signal addRequested()

    objectName: "tunnelCard"
    radius: 12
    padding: 18
    height: column.implicitHeight + 2 * padding

    Column {
        id: column
        width: root.width - 2 * root.padding
        spacing: 10

        Item {
            width: parent.width
            height: 34
            QvIcon { id: headIcon; anchors.verticalCenter: parent.verticalCenter; width: 17; height: 17; name: "hdd-network"; color: AppTheme.colors.primary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: headIcon.width + 10
                width: parent.width - x - addButton.width - 12
                elide: Text.ElideRight
                text: "内网端口穿透（免驱动）"
                textFormat: Text.PlainText
                font: AppTheme.textFont(15, 700)
                color: AppTheme.colors.textPrimary
            }
            ShellButton {
                id: addButton
                objectName: "addRuleButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                fontSize: 12.5
                iconName: "plus-lg"
                label: "新增规则"
                fillColor: AppTheme.colors.fillAccent
                inkColor: AppTheme.colors.primary
                onTapped: root.addRequested()
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: "复用 Quorvane E2EE P2P 加密隧道将目标主机本地白名单端口映射至 127.0.0.1，支持无画面后台保活（0 GPU 占用）。"
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 400)
            lineHeight: 1.3
            color: AppTheme.colors.textSecondary
        }
        NetworkCaption {
            objectName: "tunnelCaption"
            width: parent.width
            text: "当前版本的规则只保存在本页：打开开关不会监听端口，也不会转发任何流量；离开本页后恢复为默认规则。"
        }

        Column {
            width: parent.width
            Repeater {
                model: root.model ? root.model.tunnelRules : []
                Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: parent.width
                    QvDivider { visible: entry.index > 0; width: parent.width }
                    Item {
                        objectName: "tunnelRule"
                        width: parent.width
                        height: 58
                        Rectangle {
                            id: badge
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 22
                            radius: 6
                            color: AppTheme.colors.fillAccent
                            border.color: AppTheme.colors.borderAccent
                            border.width: AppTheme.hairline
                            Text { anchors.centerIn: parent; text: entry.modelData.badge; textFormat: Text.PlainText; font: AppTheme.monoStyle(10.5, 700); color: AppTheme.colors.primary }
                        }
                        Column {
                            x: badge.width + 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - x - toggle.width - deleteButton.width - 28
                            spacing: 3
                            Text { objectName: "ruleName"; width: parent.width; elide: Text.ElideRight; text: entry.modelData.name; textFormat: Text.PlainText; font: AppTheme.textFont(13.5, 600); color: AppTheme.colors.textPrimary }
                            Text { objectName: "ruleRoute"; width: parent.width; elide: Text.ElideRight; text: entry.modelData.route; textFormat: Text.PlainText; font: AppTheme.monoStyle(11.5, 500); color: AppTheme.colors.textSecondary }
                        }
                        QvSwitch {
                            id: toggle
                            objectName: "ruleSwitch"
                            anchors.right: deleteButton.left
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            checked: entry.modelData.enabled
                            accessibleName: entry.modelData.name
                            onRequested: wanted => root.model.setTunnelRuleEnabled(entry.index, wanted)
                        }
                        SmallIconButton {
                            id: deleteButton
                            objectName: "ruleDelete"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "trash3"
                            onTapped: root.model.removeTunnelRule(entry.index)
                            HoverHandler { id: deleteHover }
                            ToolTipText { x: parent.width - width; y: -height - 6; shown: deleteHover.hovered; text: "删除规则" }
                        }
                    }
                }
            }
        }
    }
}
