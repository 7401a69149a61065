import QtQuick
import Quorvane.Design

// Rows stacked in one card with inset dividers between them. `rows` holds the row items.
QvCard {
    id: root

    property list<Item> rows
    property real dividerIndent: 16

    visible: rows.length > 0
    implicitHeight: rows.length > 0 ? column.implicitHeight : 0
    implicitWidth: 320

    Column {
        id: column
        width: root.width

        Repeater {
            model: root.rows.length

            delegate: Column {
                id: entry

                required property int index

                width: column.width

                QvDivider {
                    visible: entry.index > 0
                    width: entry.width
                    indent: root.dividerIndent
                    endIndent: root.dividerIndent
                }
                Item {
                    id: holder
                    width: entry.width
                    height: root.rows[entry.index].implicitHeight
                    Component.onCompleted: {
                        const row = root.rows[entry.index]
                        row.parent = holder
                        row.width = Qt.binding(() => holder.width)
                    }
                }
            }
        }
    }
}
