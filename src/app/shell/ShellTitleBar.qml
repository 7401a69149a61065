import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The window's title bar: the product's mark, the palette button, the host agent's status pill and
// the theme toggle.
Rectangle {
    id: root

    required property ShellViewModel vm

    signal paletteRequested()

    height: 48
    color: AppTheme.colors.surface
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: AppTheme.hairline; color: AppTheme.colors.hairline }

    Row {
        x: 82
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        AppIconMark { width: 26; height: 26; radius: 6; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Quorvane"
            textFormat: Text.PlainText
            font: {
                const tight = AppTheme.textFont(13.5, 700)
                tight.letterSpacing = -0.25
                return tight
            }
            color: AppTheme.colors.textPrimary
        }
        Text { anchors.verticalCenter: parent.verticalCenter; text: "Desktop"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 400); color: AppTheme.colors.textSecondary }
        QvSquircle {
            anchors.verticalCenter: parent.verticalCenter
            width: chip.implicitWidth + 14
            height: 20
            radius: 6
            color: AppTheme.colors.fillAccent
            borderColor: AppTheme.colors.borderAccent
            borderWidth: AppTheme.hairline
            Text { id: chip; anchors.centerIn: parent; text: "120Hz · P2P"; textFormat: Text.PlainText; font: QvTypography.micro(); color: AppTheme.colors.secondary }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        QvPressable {
            objectName: "paletteButton"
            width: paletteRow.implicitWidth + 20
            height: 30
            interactive: true
            accessibleName: "快速跳转"
            onTapped: root.paletteRequested()
            QvSquircle { anchors.fill: parent; radius: 10; color: AppTheme.colors.fill; borderColor: AppTheme.colors.hairline; borderWidth: AppTheme.hairline }
            Row {
                id: paletteRow
                anchors.centerIn: parent
                spacing: 6
                QvIcon { width: 12.5; height: 12.5; anchors.verticalCenter: parent.verticalCenter; name: "search"; color: AppTheme.colors.textSecondary }
                Text { anchors.verticalCenter: parent.verticalCenter; text: "快速跳转"; textFormat: Text.PlainText; font: AppTheme.textFont(11.5, 400); color: AppTheme.colors.textSecondary }
                // This keyboard's key for the palette, as the palette's own footer names it.
                Text { objectName: "titleShortcut"; anchors.verticalCenter: parent.verticalCenter; text: "Ctrl+K"; textFormat: Text.PlainText; font: AppTheme.monoStyle(10.5, 600); color: AppTheme.colors.textSecondary }
            }
        }

        Rectangle {
            objectName: "hostPill"
            anchors.verticalCenter: parent.verticalCenter
            width: pillRow.implicitWidth + 22
            height: 28
            radius: height / 2
            color: AppTheme.colors.fill
            border.color: AppTheme.colors.hairline
            border.width: AppTheme.hairline
            clip: true
            Behavior on width { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 200; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
            Row {
                id: pillRow
                x: 11
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                QvPulseDot { anchors.verticalCenter: parent.verticalCenter; size: 7; active: root.vm.hostRunning }
                Text {
                    objectName: "hostPillText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.vm.hostPillText
                    textFormat: Text.PlainText
                    lineHeight: 1.15
                    font: AppTheme.textFont(11.5, 400)
                    color: AppTheme.colors.textPrimary
                }
            }
        }

        TapScale {
            objectName: "shellThemeToggle"
            width: 32
            height: 32
            interactive: true
            pressedScale: 0.94
            accessibleName: "切换深浅主题"
            onTapped: root.vm.toggleTheme()
            QvSquircle { anchors.fill: parent; radius: 10; color: AppTheme.colors.surface; borderColor: AppTheme.colors.hairline; borderWidth: AppTheme.hairline }
            QvBlurMorphIcon { anchors.centerIn: parent; size: 15; rotationTurns: 0.12; name: AppTheme.dark ? "moon" : "sun"; color: AppTheme.colors.textPrimary }
        }
    }
}
