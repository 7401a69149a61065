import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The first-run screen: the product, three promises and the consent to the two legal documents.
Rectangle {
    id: root

    property real intro: AppTheme.reducedMotion ? 1 : 0
    readonly property real brandT: Math.min(1, intro / 0.66)
    readonly property real cardT: Math.max(0, Math.min(1, (intro - 0.68) / 0.32))

    function easeOutCubic(t) { return 1 - Math.pow(1 - t, 3) }

    color: AppTheme.colors.background

    OnboardingViewModel { id: vm }

    NumberAnimation on intro {
        from: 0
        to: 1
        duration: 900
        running: !AppTheme.reducedMotion
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.height + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(460, page.width - 40)
            x: (page.width - width) / 2
            y: Math.max(28, (page.height - height) / 2)
            spacing: 28

            Column {
                objectName: "brandBlock"
                width: parent.width
                spacing: 0
                opacity: root.easeOutCubic(root.brandT)
                transform: Translate { y: 12 * (1 - root.easeOutCubic(root.brandT)) }

                QvSquircle {
                    width: 52
                    height: 52
                    radius: 14
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: AppTheme.colors.surface
                    borderColor: AppTheme.colors.borderStrong
                    borderWidth: 1
                    AppIconMark { anchors.fill: parent; anchors.margins: 1 }
                }
                Item { width: 1; height: 14 }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Quorvane"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 22
                    font.weight: 700
                    font.letterSpacing: -0.5
                    color: AppTheme.colors.textPrimary
                }
                Item { width: 1; height: 4 }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "极速、低延迟、跨平台远程控制"
                    textFormat: Text.PlainText
                    font: AppTheme.textFont(13, 400)
                    color: AppTheme.colors.textSecondary
                }
            }

            QvSquircle {
                objectName: "consentCard"
                width: parent.width
                height: card.height + 44
                radius: 14
                color: AppTheme.colors.surface
                borderColor: AppTheme.colors.hairline
                borderWidth: 1
                opacity: root.easeOutCubic(root.cardT)
                transform: Translate { y: 10 * (1 - root.easeOutCubic(root.cardT)) }

                Column {
                    id: card
                    x: 22
                    y: 22
                    width: parent.width - 44
                    spacing: 0

                    Text {
                        text: "欢迎使用 Quorvane"
                        textFormat: Text.PlainText
                        font: AppTheme.textFont(17, 700)
                        color: AppTheme.colors.textPrimary
                    }
                    Item { width: 1; height: 6 }
                    Text {
                        width: parent.width
                        text: "在开始之前，请先阅读并确认我们的安全承诺与服务条款。"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeight: 1.5
                        font: AppTheme.textFont(12.5, 400)
                        color: AppTheme.colors.textSecondary
                    }
                    Item { width: 1; height: 18 }
                    Column {
                        width: parent.width
                        spacing: 12
                        PromiseRow { width: parent.width; iconName: "shield-lock"; title: "端到端加密传输"; text: "采用 X25519 密钥协商与 ChaCha20-Poly1305 AEAD 加密，保障连接私密安全。" }
                        PromiseRow { width: parent.width; iconName: "incognito"; title: "零画面留存与本地隐私保护"; text: "远控画面与键鼠数据仅在受控双方端到端传输，服务端不记录或留存任何屏幕内容。" }
                        PromiseRow { width: parent.width; iconName: "patch-check"; title: "合规授权远程访问"; text: "请仅用于本人设备管理或经明确授权的远程协助，严格遵守相关法律法规。" }
                    }
                    Item { width: 1; height: 18 }
                    QvDivider { width: parent.width }
                    Item { width: 1; height: 14 }

                    Item {
                        objectName: "consentRow"
                        width: parent.width
                        height: Math.max(22, consentText.height) + 8
                        TapHandler { onTapped: vm.toggleAgreed() }
                        QvCheckbox {
                            id: checkbox
                            objectName: "consentBox"
                            y: 4
                            size: 22
                            checked: vm.agreed
                            accessibleName: "我已阅读并同意"
                            onRequested: wanted => vm.agreed = wanted
                        }
                        Flow {
                            id: consentText
                            x: 30
                            y: 4 + (22 - 19) / 2
                            width: parent.width - 30
                            Text { text: "我已阅读并同意"; textFormat: Text.PlainText; font: AppTheme.textFont(12.5, 400); color: AppTheme.colors.textSecondary; lineHeight: 1.5 }
                            ConsentLink {
                                objectName: "agreementLink"
                                text: "《用户服务协议》"
                                onActivated: ShellDialogs.showLegalDocumentDialog(false)
                            }
                            Text { text: "和"; textFormat: Text.PlainText; font: AppTheme.textFont(12.5, 400); color: AppTheme.colors.textSecondary; lineHeight: 1.5 }
                            ConsentLink {
                                objectName: "privacyLink"
                                text: "《隐私政策》"
                                onActivated: ShellDialogs.showLegalDocumentDialog(true)
                            }
                        }
                    }
                    // Its place is kept while hidden, so that the hint moves no button under the pointer.
                    Column {
                        width: parent.width
                        Item { width: 1; height: 6 }
                        Text {
                            objectName: "agreeError"
                            width: parent.width
                            opacity: vm.showAgreeError ? 1 : 0
                            Accessible.ignored: !vm.showAgreeError
                            Behavior on opacity { NumberAnimation { duration: AppTheme.reducedMotion ? 0 : 150 } }
                            wrapMode: Text.Wrap
                            text: "请先勾选同意《用户服务协议》和《隐私政策》"
                            textFormat: Text.PlainText
                            font: AppTheme.textFont(11.5, 400)
                            color: AppTheme.colors.error
                        }
                    }
                    Item { width: 1; height: 16 }
                    ShellButton {
                        objectName: "acceptButton"
                        width: parent.width
                        height: 44
                        label: "同意并继续"
                        radius: 10
                        fontSize: 14
                        fillColor: vm.agreed ? AppTheme.colors.primary : AppTheme.colors.fill
                        inkColor: vm.agreed ? AppTheme.colors.onPrimary : AppTheme.colors.textSecondary
                        enabled: !vm.accepting
                        dimWhenDisabled: false
                        labelOpacity: vm.accepting ? 0.6 : 1
                        onTapped: vm.accept()
                    }
                    Item { width: 1; height: 8 }
                    ShellButton {
                        objectName: "declineButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        kind: "text"
                        label: "暂不同意并退出"
                        fontSize: 12.5
                        fontWeight: 400
                        inkColor: AppTheme.colors.textSecondary
                        onTapped: vm.decline()
                    }
                }
            }
        }
    }
}
