import QtQuick
import Quorvane.Design

// The scrolling body of a desktop tab: the page centred, at most `maxWidth` wide, inside padding
// of 24, with the overlay scroll bar.
Item {
    id: root

    default property alias content: column.data
    property real maxWidth: 1240
    property real spacing: 0
    readonly property real contentWidth: column.width
    readonly property alias flickable: scroller

    Flickable {
        id: scroller
        objectName: "pageScroller"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.height + 48

        Column {
            id: column
            width: Math.min(root.maxWidth, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: root.spacing
        }
    }
    QvScrollBar {
        anchors.right: parent.right
        height: parent.height
        flickable: scroller
    }
}
