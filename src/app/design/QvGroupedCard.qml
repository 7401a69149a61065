import QtQuick
import Quorvane.Design

// Rows stacked in one card with inset dividers between them (none before the first or after the
// last). `rows` holds the row items; an empty list shows nothing.
QvCard {
    id: root

    property list<Item> rows
    property real dividerIndent: 16

    visible: rows.length > 0
    implicitWidth: 320
    implicitHeight: rows.length > 0 ? column.implicitHeight : 0

    // Rebuilt from scratch each time, in order: a row or divider that is already in the column
    // would otherwise keep its place while the new dividers went to the end.
    function arrange() {
        for (let i = column.children.length - 1; i >= 0; --i) {
            const child = column.children[i]
            child.parent = null
            if (child.objectName === "qvGroupedDivider")
                child.destroy()
        }
        for (let i = 0; i < rows.length; ++i) {
            if (i > 0) {
                const divider = dividerType.createObject(column, { indent: dividerIndent, endIndent: dividerIndent })
                divider.objectName = "qvGroupedDivider"
                divider.width = Qt.binding(() => column.width)
            }
            const row = rows[i]
            row.parent = column
            row.width = Qt.binding(() => column.width)
        }
    }

    Component.onCompleted: arrange()
    onRowsChanged: if (column) arrange()

    Component {
        id: dividerType
        QvDivider {}
    }

    Column {
        id: column
        width: root.width
    }
}
