import QtQuick
import Quorvane.Design

// One line of a notice's markdown body. Its text arrives escaped, with only bold and code runs
// marked up, and links are never followed.
Item {
    id: root

    property var line: ({})
    readonly property string kind: line.kind || "paragraph"

    implicitHeight: kind === "gap" ? 6 : kind === "heading" ? label.implicitHeight + 8
                    : kind === "quote" ? label.implicitHeight + 24 : label.implicitHeight + 4

    Rectangle {
        visible: root.kind === "quote"
        y: 4
        width: root.width
        height: root.height - 8
        radius: 10
        color: AppTheme.withAlpha(AppTheme.colors.secondary, 20 / 255)
        clip: true
        Rectangle { width: 3; height: parent.height; color: AppTheme.colors.secondary }
    }
    Rectangle { visible: root.kind === "bullet"; y: 7; width: 5; height: 5; radius: 2.5; color: AppTheme.colors.secondary }

    Text {
        id: label
        objectName: "markdownLine"
        visible: root.kind !== "gap"
        x: root.kind === "quote" ? 10 : root.kind === "bullet" ? 13 : 0
        y: root.kind === "heading" ? 4 : root.kind === "quote" ? 12 : 0
        width: root.width - x - (root.kind === "quote" ? 10 : 0)
        text: root.line.html || ""
        textFormat: root.kind === "heading" ? Text.StyledText : Text.RichText
        wrapMode: Text.Wrap
        lineHeight: root.kind === "heading" ? 1 : 1.55
        font: root.kind === "heading" ? AppTheme.textFont(14.5, 700) : AppTheme.textFont(13.5, 400)
        color: AppTheme.colors.textPrimary
    }
}
