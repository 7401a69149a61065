import QtQuick

// The thin upright line between groups of the HUD bar.
Item {
    implicitWidth: 13
    implicitHeight: 16

    Rectangle {
        x: 6
        width: 1
        height: 16
        color: "#1EFFFFFF"
    }
}
