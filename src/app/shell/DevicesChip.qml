import QtQuick
import Quorvane.Design
import Quorvane.Shell

// A small pressable chip of the Devices tab's header: an icon or glyph, or a spinner while busy,
// before its label.
QvPressable {
    id: root

    property string label: ""
    property string iconName: ""
    property string glyph: ""
    property bool busy: false

    interactive: true
    accessibleName: label
    pressScale: 0.96
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 32
    width: implicitWidth
    height: implicitHeight

    QvSquircle { anchors.fill: parent; radius: 10; color: AppTheme.colors.surface; borderColor: AppTheme.colors.hairline; borderWidth: AppTheme.hairline }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        BusyRing { visible: root.busy; running: root.busy; width: 13; height: 13; anchors.verticalCenter: parent.verticalCenter }
        QvIcon { visible: !root.busy && root.iconName !== ""; width: 13; height: 13; anchors.verticalCenter: parent.verticalCenter; name: root.iconName; color: AppTheme.colors.textPrimary }
        Text { visible: root.glyph !== ""; anchors.verticalCenter: parent.verticalCenter; text: root.glyph; textFormat: Text.PlainText; font: AppTheme.textFont(15, 600); color: AppTheme.colors.textPrimary }
        Text { anchors.verticalCenter: parent.verticalCenter; text: root.label; textFormat: Text.PlainText; font: AppTheme.textFont(12.5, 600); color: AppTheme.colors.textPrimary }
    }
}
