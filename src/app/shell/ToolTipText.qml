import QtQuick
import Quorvane.Design

// A small label that floats to the right of its parent while `shown`. Once dismissed (on a press,
// or when `page` changes) it stays hidden until it is shown anew, so it never covers what the press
// brought up.
QvSquircle {
    id: root

    property bool shown: false
    property string text: ""
    property var page: undefined
    property bool dismissed: false

    function dismiss() {
        dismissed = true
    }

    onShownChanged: if (shown) dismissed = false
    onPageChanged: dismiss()

    visible: shown && !dismissed && text !== ""
    z: 10
    x: parent ? parent.width + 8 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: label.implicitWidth + 16
    height: label.implicitHeight + 10
    radius: 8
    color: AppTheme.colors.contrast
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: AppTheme.textFont(11.5, 500)
        color: AppTheme.colors.background
    }
}
