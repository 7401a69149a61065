import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The slider captcha: drag the piece, or the thumb under it, until it fits the gap. Closes with the
// verification text when the service accepts the position.
Column {
    id: root

    property var dialog: null
    readonly property bool failed: vm.status === CaptchaViewModel.Failed
    readonly property bool passed: vm.status === CaptchaViewModel.Success
    readonly property color statusInk: passed ? AppTheme.colors.success
                                              : (failed || vm.status === CaptchaViewModel.Error) ? AppTheme.colors.error
                                                                                                    : AppTheme.colors.secondary
    readonly property bool busy: vm.status === CaptchaViewModel.Loading || vm.status === CaptchaViewModel.Checking

    width: vm.pictureWidth
    spacing: 0
    // The dialog is as wide as the puzzle, so its margins are even.
    onDialogChanged: if (dialog) dialog.contentWidth = Qt.binding(() => vm.pictureWidth)

    CaptchaViewModel {
        id: vm
        windowWidth: root.Window.window ? root.Window.window.width : 420
        onFinished: if (root.dialog) root.dialog.close(vm.verification)
    }

    Item {
        width: root.width
        height: 30
        // The buttons' tooltips fall over the pictures.
        z: 1
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            QvIcon { width: 18; height: 18; anchors.verticalCenter: parent.verticalCenter; name: "shield-check"; color: AppTheme.colors.secondary }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "安全滑块验证"; textFormat: Text.PlainText; font: AppTheme.textFont(15.5, 700); color: AppTheme.colors.textPrimary }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            QvPressable {
                id: refreshButton
                objectName: "captchaRefresh"
                width: 30
                height: 30
                interactive: !root.busy
                opacity: root.busy ? 0.4 : 1
                accessibleName: "刷新验证码"
                onTapped: vm.reload()
                ToolTipText { x: parent.width - width; y: parent.height + 6; shown: refreshButton.hovered; text: "刷新验证码" }
                QvIcon { anchors.centerIn: parent; width: 16; height: 16; name: "arrow-clockwise"; color: AppTheme.colors.textSecondary }
            }
            QvPressable {
                id: closeButton
                objectName: "captchaClose"
                width: 30
                height: 30
                interactive: true
                accessibleName: "关闭"
                onTapped: if (root.dialog) root.dialog.close(undefined)
                ToolTipText { x: parent.width - width; y: parent.height + 6; shown: closeButton.hovered; text: "关闭" }
                QvIcon { anchors.centerIn: parent; width: 17; height: 17; name: "x-lg"; color: AppTheme.colors.textSecondary }
            }
        }
    }
    Item { width: 1; height: 8 }
    QvErrorShake {
        width: root.width
        height: vm.pictureHeight
        trigger: vm.failureCount > 0 ? vm.failureCount : -1

        QvSquircle {
            width: root.width
            height: vm.pictureHeight
            radius: 12
            color: AppTheme.colors.fill
        }
        QvSquircleClip {
            id: pictures
            objectName: "captchaPictures"
            width: root.width
            height: vm.pictureHeight
            radius: 12
            visible: vm.status !== CaptchaViewModel.Loading && vm.status !== CaptchaViewModel.Error && vm.hasPictures
            Image {
                anchors.fill: parent
                source: vm.backgroundSource
                smooth: true
                fillMode: Image.Stretch
            }
            Image {
                objectName: "captchaPiece"
                x: vm.fraction * vm.pieceTravel
                width: vm.pieceWidth
                height: parent.height
                source: vm.pieceSource
                smooth: true
                fillMode: Image.Stretch
                DragHandler {
                    target: null
                    xAxis.enabled: true
                    yAxis.enabled: false
                    enabled: vm.status === CaptchaViewModel.Ready
                    property real last: 0
                    onActiveTranslationChanged: {
                        vm.dragBy(activeTranslation.x - last, vm.pieceTravel)
                        last = activeTranslation.x
                    }
                    onActiveChanged: {
                        if (active) {
                            last = 0
                            vm.beginDrag()
                        } else {
                            vm.endDrag(pictures.width)
                        }
                    }
                }
            }
        }
        BusyRing {
            anchors.centerIn: parent
            width: 24
            height: 24
            stroke: 2.2
            visible: vm.status === CaptchaViewModel.Loading
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 6
            visible: vm.status === CaptchaViewModel.Error || (vm.status !== CaptchaViewModel.Loading && !vm.hasPictures)
            QvIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 22; height: 22; name: "exclamation-circle"; color: AppTheme.colors.textSecondary }
            Text {
                objectName: "captchaLoadError"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: vm.message !== "" ? vm.message : "验证码加载失败"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: AppTheme.textFont(12, 400)
                color: AppTheme.colors.textSecondary
            }
            ShellButton {
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "text"
                iconName: "arrow-clockwise"
                label: "重新加载"
                fontSize: 12.5
                inkColor: AppTheme.colors.secondary
                onTapped: vm.reload()
            }
        }
        QvSquircle {
            width: root.width
            height: vm.pictureHeight
            radius: 12
            color: "transparent"
            borderColor: AppTheme.colors.hairline
            borderWidth: AppTheme.hairline
        }
    }
    Item { width: 1; height: 14 }
    Item {
        id: track
        objectName: "captchaTrack"
        width: root.width
        height: 44
        QvSquircle {
            anchors.fill: parent
            radius: 12
            color: AppTheme.colors.fill
            borderColor: root.passed ? AppTheme.colors.success : root.failed ? AppTheme.colors.error : AppTheme.colors.borderStrong
            borderWidth: AppTheme.hairline
        }
        QvSquircle {
            visible: vm.fraction > 0 || root.passed
            width: Math.max(0, Math.min(23 + vm.fraction * vm.thumbTravel, root.width))
            height: 44
            radius: 11
            color: AppTheme.withAlpha(root.statusInk, 36 / 255)
        }
        Text {
            objectName: "captchaTrackText"
            anchors.centerIn: parent
            text: vm.trackText
            textFormat: Text.PlainText
            font: AppTheme.textFont(12.5, 500)
            color: root.passed ? AppTheme.colors.success : root.failed ? AppTheme.colors.error : AppTheme.colors.textSecondary
        }
        Item {
            id: thumb
            objectName: "aj_captcha_slider_thumb"
            x: vm.fraction * vm.thumbTravel
            y: 2
            width: 46
            height: 40
            QvShadow {
                anchors.fill: parent
                anchors.margins: -extent
                radius: 10
                shadows: [{ color: "#26000000", x: 0, y: 2, blur: 6 }]
            }
            QvSquircle {
                anchors.fill: parent
                radius: 10
                color: root.passed ? AppTheme.colors.success : root.failed ? AppTheme.colors.error : AppTheme.colors.primary
            }
            BusyRing {
                anchors.centerIn: parent
                width: 16
                height: 16
                stroke: 2
                color: AppTheme.colors.onPrimary
                visible: vm.status === CaptchaViewModel.Checking
            }
            QvIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: vm.status !== CaptchaViewModel.Checking
                name: root.failed ? "x-lg" : root.passed ? "check-lg" : "arrow-right"
                color: AppTheme.colors.onPrimary
            }
            DragHandler {
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                enabled: vm.status === CaptchaViewModel.Ready
                property real last: 0
                onActiveTranslationChanged: {
                    vm.dragBy(activeTranslation.x - last, vm.thumbTravel)
                    last = activeTranslation.x
                }
                onActiveChanged: {
                    if (active) {
                        last = 0
                        vm.beginDrag()
                    } else {
                        vm.endDrag(pictures.width)
                    }
                }
            }
        }
    }
    Column {
        width: root.width
        visible: vm.message.trim() !== ""
        Item { width: 1; height: 8 }
        Text {
            objectName: "captchaMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: vm.message
            textFormat: Text.PlainText
            font: AppTheme.textFont(11.5, 400)
            color: root.passed ? AppTheme.colors.success : (root.failed || vm.status === CaptchaViewModel.Error) ? AppTheme.colors.error : AppTheme.colors.textSecondary
        }
    }
}
