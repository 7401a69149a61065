import QtQuick
import Quorvane.Design

// A 0.75-high line in the hairline colour, inset at both ends.
Item {
    id: root

    property real indent: 0
    property real endIndent: 0

    implicitHeight: 0.75
    implicitWidth: 100

    Rectangle {
        x: root.indent
        width: Math.max(0, root.width - root.indent - root.endIndent)
        height: 0.75
        color: AppTheme.colors.hairline
    }
}
