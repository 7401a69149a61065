import QtQuick

// Lays its children out in rows of `columns` equal cells, in reading order; each row is as high as
// its tallest card, and every card of the row is stretched to that height. A missing cell at the
// end keeps the row's cell widths. Cards may come from a Repeater placed inside; hidden children
// take no cell.
Item {
    id: root

    property int columns: 1
    property real spacing: 16
    readonly property int columnCount: Math.max(1, columns)
    readonly property var cells: layoutCells
    readonly property int rowCount: Math.ceil(cells.length / columnCount)

    property var layoutCells: []
    property real layoutHeight: 0
    // The children whose size changes are followed already.
    property var followed: []
    property bool arranging: false
    property bool again: false

    implicitHeight: layoutHeight
    height: implicitHeight

    function isCell(child) {
        // A Repeater sits among the cards it makes; it is no card itself.
        return child.visible && !(typeof child.itemAt === "function" && child.delegate !== undefined)
    }

    function follow(child) {
        if (followed.indexOf(child) >= 0)
            return
        followed.push(child)
        child.implicitHeightChanged.connect(root.arrange)
        child.visibleChanged.connect(root.arrange)
    }

    // Lays the cards out at once. A card's content is often sized while the window polishes it just
    // before a frame (a column, a picture sized from the card's width); laying out only later would
    // show that frame, and every picture taken of it, with the card at its old height. A change
    // made while the cards are being placed is laid out again right after, a few passes at most, so
    // a card whose height feeds back into its own implicit height cannot loop.
    function arrange() {
        // A card may still report while the grid goes with its page.
        if (!root)
            return
        if (arranging) {
            again = true
            return
        }
        arranging = true
        try {
            let passes = 0
            do {
                again = false
                place()
            } while (again && ++passes < 4)
        } finally {
            arranging = false
        }
    }

    function place() {
        const list = []
        const present = []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            present.push(child)
            follow(child)
            if (isCell(child))
                list.push(child)
        }
        followed = followed.filter(child => present.indexOf(child) >= 0)
        layoutCells = list
        const n = columnCount
        const cellWidth = Math.max(0, (width - spacing * (n - 1)) / n)
        const rows = Math.ceil(list.length / n)
        let top = 0
        for (let row = 0; row < rows; ++row) {
            const first = row * n
            const last = Math.min(list.length, first + n)
            let tallest = 0
            for (let index = first; index < last; ++index) {
                list[index].width = cellWidth
                tallest = Math.max(tallest, list[index].implicitHeight)
            }
            for (let index = first; index < last; ++index) {
                const cell = list[index]
                cell.x = (index - first) * (cellWidth + spacing)
                cell.y = top
                cell.height = tallest
            }
            top += tallest + (row + 1 < rows ? spacing : 0)
        }
        layoutHeight = top
    }

    onWidthChanged: arrange()
    onColumnCountChanged: arrange()
    onSpacingChanged: arrange()
    onChildrenChanged: arrange()
    Component.onCompleted: arrange()
}
