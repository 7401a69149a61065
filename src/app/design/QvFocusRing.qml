import QtQuick
import Quorvane.Design

// The ring that shows where the keyboard's focus is: a `primary` stroke around `target`, drawn
// only while the target holds the focus by Tab, Shift+Tab or a shortcut (never after a click).
QvSquircle {
    id: ring

    property Item target: parent
    // How far the ring stands outside the target; negative draws it inside.
    property real gap: 2.5
    property real targetRadius: 10

    readonly property bool shown: keyboard.shown

    x: -gap
    y: -gap
    width: target ? target.width + 2 * gap : 0
    height: target ? target.height + 2 * gap : 0
    radius: Math.max(0, targetRadius + gap)
    borderColor: AppTheme.colors.primary
    borderWidth: 1.5
    visible: shown

    QvKeyboardFocus {
        id: keyboard
        target: ring.target
    }
}
