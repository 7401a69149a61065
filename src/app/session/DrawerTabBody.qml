import QtQuick
import Quorvane.Design

// The scrolling body of one of the drawer's tabs, cross-fading in when its tab is chosen and
// starting at the top again each time. Its content keeps 14 from the edges.
Flickable {
    id: body

    required property int index
    required property int current
    readonly property bool selected: current === index

    objectName: "drawerTab" + index
    anchors.fill: parent
    contentWidth: width
    contentHeight: contentItem.children.length > 0 ? contentItem.children[0].y + contentItem.children[0].height + 14 : 0
    boundsBehavior: Flickable.DragAndOvershootBounds
    opacity: selected ? 1 : 0
    visible: opacity > 0
    enabled: selected
    onSelectedChanged: if (selected) contentY = 0

    Behavior on opacity {
        NumberAnimation {
            duration: AppTheme.reducedMotion ? 0 : 180
            easing.type: body.selected ? Easing.OutCubic : Easing.InCubic
        }
    }
}
