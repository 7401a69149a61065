import QtQuick
import Quorvane.Design

// A 32 x 32 bordered icon button.
TapScale {
    id: root

    property string iconName: ""

    width: 32
    height: 32
    interactive: true
    pressedScale: 0.92

    QvSquircle {
        width: 32
        height: 32
        radius: 9
        color: AppTheme.colors.surface
        borderColor: AppTheme.colors.border
        borderWidth: AppTheme.hairline
    }
    QvIcon {
        x: 9
        y: 9
        width: 14
        height: 14
        name: root.iconName
        color: AppTheme.colors.textSecondary
    }
}
