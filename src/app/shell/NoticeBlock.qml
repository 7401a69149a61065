import QtQuick
import Quorvane.Design

// One content block of a notice: a heading, bullets, a callout or a paragraph. Plain text only.
Item {
    id: root

    property var block: ({})
    readonly property color toneColor: block.tone === "danger" ? AppTheme.colors.error
                                       : block.tone === "success" ? AppTheme.colors.success
                                       : block.tone === "warning" ? AppTheme.colors.warning : AppTheme.colors.secondary

    implicitHeight: block.type === "bullets" ? bullets.implicitHeight
                    : block.type === "callout" ? callout.height : plain.implicitHeight

    Text {
        id: plain
        visible: root.block.type !== "bullets" && root.block.type !== "callout"
        width: root.width
        text: root.block.text || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: root.block.type === "heading" ? 1 : 1.55
        font: root.block.type === "heading" ? AppTheme.textFont(14.5, 700) : AppTheme.textFont(13.5, 400)
        color: AppTheme.colors.textPrimary
    }

    Column {
        id: bullets
        visible: root.block.type === "bullets"
        width: root.width
        Repeater {
            model: root.block.type === "bullets" ? root.block.items : []
            Item {
                required property string modelData
                width: parent ? parent.width : 0
                height: item.implicitHeight + 4
                Rectangle { x: 0; y: 6; width: 5; height: 5; radius: 2.5; color: AppTheme.colors.secondary }
                Text { id: item; x: 13; width: parent.width - 13; text: parent.modelData; textFormat: Text.PlainText; wrapMode: Text.Wrap; lineHeight: 1.5; font: AppTheme.textFont(13.2, 400); color: AppTheme.colors.textPrimary }
            }
        }
    }

    QvSquircle {
        id: callout
        visible: root.block.type === "callout"
        width: root.width
        height: visible ? calloutText.implicitHeight + 20 : 0
        radius: 10
        color: AppTheme.withAlpha(root.toneColor, 0.1)
        borderColor: AppTheme.withAlpha(root.toneColor, 0.26)
        borderWidth: AppTheme.hairline
        Text { id: calloutText; x: 12; y: 10; width: parent.width - 24; text: root.block.text || ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; lineHeight: 1.5; font: AppTheme.textFont(12.8, 400); color: AppTheme.colors.textPrimary }
    }
}
