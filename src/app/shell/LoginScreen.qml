import QtQuick
import Quorvane.Design
import Quorvane.Shell

// Sign-in and registration on one card. A success changes the account session only; the root view
// then shows the shell.
Rectangle {
    id: root

    color: AppTheme.colors.background

    LoginViewModel {
        id: vm
        onCaptchaRequested: ShellDialogs.showAjCaptchaDialog(text => vm.finishCaptcha(text))
    }

    Flickable {
        id: page
        anchors.fill: parent
                contentHeight: card.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        QvCard {
            id: card
            objectName: "loginCard"
            width: Math.min(420, page.width - 40)
            height: form.implicitHeight + 48
            x: (page.width - width) / 2
            y: Math.max(24, (page.height - height) / 2)
            padding: 24
            radius: 20
            elevated: true

            Column {
                id: form
                width: card.width - 48
                spacing: 0

                Item {
                    width: parent.width
                    height: 40
                    // The theme toggle's tooltip falls over the mode switch.
                    z: 1
                    AppIconMark { width: 40; height: 40; radius: 10 }
                    Column {
                        x: 52
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: "Quorvane"
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 20
                            font.weight: 700
                            font.letterSpacing: -0.5
                            color: AppTheme.colors.textPrimary
                        }
                        Text { text: "120Hz P2P 远程桌面 · v2.7.2"; textFormat: Text.PlainText; font: QvTypography.caption(); color: AppTheme.colors.textSecondary }
                    }
                    QvPressable {
                        id: themeToggle
                        objectName: "themeToggle"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        interactive: true
                        accessibleName: "切换深浅主题"
                        onTapped: vm.toggleTheme()
                        ToolTipText { x: parent.width - width; y: parent.height + 6; shown: themeToggle.hovered; text: "切换深浅主题" }
                        QvBlurMorphIcon {
                            anchors.centerIn: parent
                            size: 18
                            name: AppTheme.dark ? "moon" : "sun"
                            color: AppTheme.colors.textSecondary
                            rotationTurns: 0.12
                        }
                    }
                }
                Item { width: 1; height: 20 }
                SlidingSegmentedControl {
                    objectName: "modeSwitch"
                    width: parent.width
                    labels: ["账号登录", "手机号注册"]
                    selectedIndex: vm.mode
                    padding: 4
                    segmentHeight: 40
                    radius: 14
                    onRequested: index => vm.mode = index
                }
                Item { width: 1; height: 18 }
                FieldLabel { text: "手机号" }
                Item { width: 1; height: 6 }
                QvTextField {
                    id: phoneField
                    objectName: "phoneField"
                    width: parent.width
                    hint: "请输入手机号"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: vm.phone
                    onTextChanged: vm.phone = text
                    prefix: Component { QvIcon { width: 17; height: 17; name: "phone"; color: AppTheme.colors.textSecondary } }
                }
                Item { width: 1; height: 12 }
                FieldLabel { text: "密码" }
                Item { width: 1; height: 6 }
                Item {
                    width: parent.width
                    height: passwordField.height
                    QvTextField {
                        id: passwordField
                        objectName: "passwordField"
                        width: parent.width
                        hint: vm.mode === LoginViewModel.Register ? "设置 6-64 位密码" : "输入账号密码"
                        obscure: vm.obscure
                        onTextChanged: vm.password = text
                        prefix: Component { QvIcon { width: 17; height: 17; name: "key"; color: AppTheme.colors.textSecondary } }
                        // Room for the visibility toggle laid over the field's right end.
                        suffix: Component { Item { width: 28; height: 28 } }
                    }
                    QvPressable {
                        objectName: "obscureToggle"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        interactive: true
                        accessibleName: vm.obscure ? "显示密码" : "隐藏密码"
                        onTapped: vm.toggleObscure()
                        QvBlurMorphIcon {
                            anchors.centerIn: parent
                            size: 17
                            name: vm.obscure ? "eye-slash" : "eye"
                            color: AppTheme.colors.textSecondary
                        }
                    }
                }
                QvAnimatedCollapse {
                    width: parent.width
                    open: vm.mode === LoginViewModel.Register
                    duration: 240
                    Column {
                        width: form.width
                        Item { width: 1; height: 12 }
                        FieldLabel { text: "昵称" }
                        Item { width: 1; height: 6 }
                        QvTextField {
                            objectName: "nicknameField"
                            width: parent.width
                            hint: "设置一个昵称（选填，最多24字）"
                            maxLength: 24
                            onTextChanged: vm.nickname = text
                            prefix: Component { QvIcon { width: 17; height: 17; name: "person-fill"; color: AppTheme.colors.textSecondary } }
                        }
                        Item { width: 1; height: 12 }
                        FieldLabel { text: "确认密码" }
                        Item { width: 1; height: 6 }
                        QvTextField {
                            objectName: "confirmationField"
                            width: parent.width
                            hint: "再次输入密码"
                            obscure: vm.obscure
                            onTextChanged: vm.confirmation = text
                            prefix: Component { QvIcon { width: 17; height: 17; name: "key"; color: AppTheme.colors.textSecondary } }
                        }
                    }
                }
                Item { width: 1; height: 14 }
                QvPressable {
                    id: captchaRow
                    objectName: "captchaRow"
                    width: parent.width
                    height: 46
                    interactive: !vm.busy
                    pressScale: 0.98
                    accessibleName: vm.verified ? "已完成安全滑块验证" : "点击完成安全滑块验证"
                    onTapped: vm.startCaptcha()
                    readonly property int inkDuration: AppTheme.reducedMotion ? 0 : 150
                    property color ink: vm.verified ? AppTheme.colors.success : AppTheme.colors.secondary
                    Behavior on ink { ColorAnimation { duration: captchaRow.inkDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
                    QvSquircle {
                        width: captchaRow.width
                        height: captchaRow.height
                        radius: 14
                        color: AppTheme.colors.fill
                        borderColor: vm.verified ? AppTheme.colors.success : AppTheme.colors.borderStrong
                        borderWidth: vm.verified ? 1 : AppTheme.hairline
                        Behavior on borderColor { ColorAnimation { duration: captchaRow.inkDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
                    }
                    QvBlurMorphIcon {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        size: 19
                        name: vm.verified ? "check-circle" : "puzzle"
                        color: captchaRow.ink
                    }
                    Text {
                        x: 43
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.verified ? "已完成安全滑块验证" : "点击完成安全滑块验证"
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(13, 500)
                        color: vm.verified ? AppTheme.colors.success : AppTheme.colors.textPrimary
                        Behavior on color { ColorAnimation { duration: captchaRow.inkDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.verified ? "已通过" : "去验证"
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(12, 600)
                        color: captchaRow.ink
                    }
                }
                // The error's place is kept while there is none, so that a message moves no field
                // under the pointer; only one longer than a line makes room for the rest.
                Item {
                    id: errorSlot
                    objectName: "errorSlot"
                    readonly property real oneLine: lineProbe.implicitHeight + 18
                    // The last message stays in its box while the box fades out.
                    readonly property string message: vm.errorText
                    property string shownText: message
                    onMessageChanged: if (message !== "") shownText = message
                    width: parent.width
                    height: 12 + Math.max(oneLine, errorBox.height)
                    Text { id: lineProbe; visible: false; text: "验"; textFormat: Text.PlainText; font: errorLine.font }
                    QvErrorShake {
                        objectName: "errorFade"
                        y: 12
                        width: parent.width
                        height: errorBox.height
                        trigger: vm.errorCount > 0 ? vm.errorCount : -1
                        opacity: vm.errorText !== "" ? 1 : 0
                        visible: opacity > 0
                        onOpacityChanged: if (opacity === 0) errorSlot.shownText = ""
                        Behavior on opacity { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 240; easing.type: Easing.BezierSpline; easing.bezierCurve: QvMotion.enterCurve } }
                        QvSquircle {
                            id: errorBox
                            width: form.width
                            height: errorLine.implicitHeight + 18
                            radius: 10
                            color: "#1AEF4444"
                            borderColor: "#66EF4444"
                            borderWidth: AppTheme.hairline
                            Text {
                                id: errorLine
                                objectName: "errorText"
                                x: 12
                                y: 9
                                width: parent.width - 24
                                text: errorSlot.shownText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: AppTheme.textFont(12.5, 400)
                                color: AppTheme.colors.error
                            }
                        }
                    }
                }
                Item { width: 1; height: 18 }
                ShellButton {
                    objectName: "submitButton"
                    width: parent.width
                    height: 46
                    radius: 14
                    label: vm.mode === LoginViewModel.Register ? "注册" : "登录"
                    fontSize: 14
                    busy: vm.busy
                    enabled: !vm.busy
                    dimWhenDisabled: false
                    onTapped: vm.submit()
                }
            }
        }
    }

    // The service's notices, at start and whenever more arrive.
    NoticeHost {}

    // A one-time assist link admits a signed-out viewer: its session opens over this screen.
    SessionRoute { id: route; anchors.fill: parent; z: 3; base: page }
    AssistInviteWatch { route: route }
}
