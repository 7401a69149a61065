import QtQuick

// Cards in rows of `columns` equal cells; each row is as high as its tallest card, and every card of
// the row is stretched to that height. A missing cell at the end keeps the row's cell widths.
Item {
    id: root

    property list<Item> cells
    property int columns: 1
    property real spacing: 16
    readonly property int columnCount: Math.max(1, columns)
    readonly property int rowCount: Math.ceil(cells.length / columnCount)

    implicitHeight: layoutHeight
    height: implicitHeight
    property real layoutHeight: 0

    function arrange() {
        const n = columnCount
        const cellWidth = (width - spacing * (n - 1)) / n
        let top = 0
        for (let row = 0; row < rowCount; ++row) {
            let tallest = 0
            for (let c = 0; c < n; ++c) {
                const index = row * n + c
                if (index >= cells.length)
                    break
                const cell = cells[index]
                cell.parent = root
                cell.width = cellWidth
                tallest = Math.max(tallest, cell.implicitHeight)
            }
            for (let c = 0; c < n; ++c) {
                const index = row * n + c
                if (index >= cells.length)
                    break
                const cell = cells[index]
                cell.x = c * (cellWidth + spacing)
                cell.y = top
                cell.height = tallest
            }
            top += tallest + (row + 1 < rowCount ? spacing : 0)
        }
        layoutHeight = cells.length === 0 ? 0 : top
    }

    onWidthChanged: arrange()
    onColumnsChanged: arrange()
    onCellsChanged: arrange()
    Component.onCompleted: arrange()
}
