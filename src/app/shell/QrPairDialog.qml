import QtQuick
import Quorvane.Design
import Quorvane.Shell

// The QR code a phone scans to connect to this computer, with its display code; the link is fixed
// while the dialog is open.
Column {
    id: root

    property var dialog: null
    // Fixed while the dialog is open: a password renewed meanwhile does not change it.
    property string link: ""

    HostCardViewModel { id: vm }
    Component.onCompleted: link = vm.pairingLink()

    width: 262
    spacing: 14

    Item {
        width: parent.width
        height: 30
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "手机扫码秒连本机"
            textFormat: Text.PlainText
            font: AppTheme.textFont(16, 700)
            color: AppTheme.colors.textPrimary
        }
        SmallIconButton {
            objectName: "closeQr"
            anchors.right: parent.right
            iconName: "x-lg"
            accessibleName: "关闭"
            onTapped: if (root.dialog) root.dialog.close(false)
        }
    }
    Rectangle {
        objectName: "qrBox"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 176
        height: 176
        radius: 20
        color: "white"
        PairingMatrix {
            objectName: "pairingMatrix"
            x: 14
            y: 14
            width: 148
            height: 148
            payload: root.link
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: vm.displayCode
        textFormat: Text.PlainText
        font: AppTheme.monoStyle(22, 700)
        color: AppTheme.colors.textPrimary
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "打开 Quorvane 手机端点击「扫码」即可直接识别并连接"
        textFormat: Text.PlainText
        font: AppTheme.textFont(12, 400)
        color: AppTheme.colors.textSecondary
    }
    ShellButton {
        objectName: "copyPairLink"
        width: parent.width
        height: 36
        kind: "outlined"
        iconName: "clipboard"
        label: "复制配对链接"
        onTapped: {
            vm.copyPairingLink(root.link)
            if (root.dialog)
                root.dialog.close(true)
        }
    }
}
